/*
 * Reduces a simulation state to 64-bit digests, from a live task or from a JSON dump. Both
 * DigestOf overloads fill the same TBodyState for each body and hash it, and Finish then folds the
 * cycle, generator state, total weight and body digests into one value. The two overloads must
 * therefore fill every field with the same meaning. Changing the order, the set of hashed fields
 * or the hash constants changes the digests and no longer matches stored pins.
 */
#include "state_digest.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <cstdio>
#include <stdexcept>

namespace growsim::testing {

namespace {

// Words go in one at a time; the order is the state's own order, so a swap of two bodies or
// two points changes the digest.
class THasher {
public:
    // For a given state each step is reversible (an addition, a multiplication by an odd number, a
    // shift-xor), so two different words added to the same state always leave different states.
    void Add(std::uint64_t word) {
        h_ ^= word + 0x9e3779b97f4a7c15ull + (h_ << 6) + (h_ >> 2);
        h_ *= 0xff51afd7ed558ccdull;
        h_ ^= h_ >> 33;
    }
    // Hashes the bit pattern, not the numeric value: there is no tolerance, and 0.0 and -0.0 give
    // different digests.
    void Add(double value) { Add(std::bit_cast<std::uint64_t>(value)); }
    void Add(std::int64_t value) { Add(std::uint64_t(value)); }
    std::uint64_t Value() const { return h_; }

private:
    std::uint64_t h_ = 0x6a09e667f3bcc908ull;
};

// The neutral form of one body that both sources fill.
struct TBodyState {
    std::int64_t Chromosome = -1; // file position, -1 for an inactive body
    double X = 0, Y = 0, DirX = 0, DirY = 0, Energy = 0;
    std::vector<std::int64_t> RepeatCounts;
    struct TPoint {
        double X, Y;
        bool Fixed;
        std::int64_t Next, Prev;
    };
    std::vector<TPoint> Points;

    std::uint64_t Digest() const {
        THasher h;
        h.Add(Chromosome);
        for (double v : {X, Y, DirX, DirY, Energy})
            h.Add(v);
        // The length goes in before the items, so a value can't pass from the end of one list into
        // what follows and leave the same word sequence.
        h.Add(std::int64_t(RepeatCounts.size()));
        for (std::int64_t c : RepeatCounts)
            h.Add(c);
        h.Add(std::int64_t(Points.size()));
        for (const TPoint& p : Points) {
            h.Add(p.X);
            h.Add(p.Y);
            h.Add(std::int64_t(p.Fixed));
            h.Add(p.Next);
            h.Add(p.Prev);
        }
        return h.Value();
    }
};

TStateDigest Finish(std::int64_t cycle, std::uint32_t random, std::int64_t totalEWeight,
                    std::vector<std::uint64_t> bodies) {
    THasher h;
    h.Add(cycle);
    h.Add(std::uint64_t(random));
    h.Add(totalEWeight);
    h.Add(std::int64_t(bodies.size()));
    for (std::uint64_t b : bodies)
        h.Add(b);
    return {h.Value(), cycle, std::move(bodies)};
}

} // namespace

TStateDigest DigestOf(const TTask& task, std::int64_t cycle, std::uint32_t randomState) {
    std::vector<std::uint64_t> bodies;
    // One object is reused for all bodies to keep its buffers, so every field must be set or
    // cleared on each pass; a field left out would carry over from the previous body.
    TBodyState s;
    for (const auto& b : task.Bodies) {
        s.Chromosome = b->Chromosome ? b->Chromosome->Index : -1;
        s.X = b->X, s.Y = b->Y, s.DirX = b->DirX, s.DirY = b->DirY, s.Energy = b->Energy;
        // Spreads the index and count pairs into a full list, with 0 where no pair exists, to
        // match the dump's plain array: size 4 with the pair (2, 5) gives 0, 0, 5, 0. An index
        // beyond the size throws.
        s.RepeatCounts.assign(std::size_t(b->RepeatCounts.Size()), 0);
        for (const auto& [index, count] : b->RepeatCounts)
            s.RepeatCounts.at(std::size_t(index)) = count;
        s.Points.clear();
        for (const TBodyPoint& p : b->Points)
            s.Points.push_back({p.X, p.Y, bool(p.Fixed), p.Next, p.Prev});
        bodies.push_back(s.Digest());
    }
    return Finish(cycle, randomState, task.TotalEWeight, std::move(bodies));
}

TStateDigest DigestOf(const nlohmann::json& dump, const std::vector<std::string>& names) {
    std::vector<std::uint64_t> bodies;
    TBodyState s;
    for (const auto& b : dump.at("bodies")) {
        // A null chromosome keeps -1, as an inactive body does in the live overload. A name is
        // turned into its file position, which must agree with the Index used there.
        s.Chromosome = -1;
        if (!b.at("chromosome").is_null()) {
            const std::string name = b.at("chromosome").get<std::string>();
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == name) s.Chromosome = std::int64_t(i);
            if (s.Chromosome < 0) throw std::runtime_error("unknown chromosome " + name);
        }
        s.X = b.at("x").get<double>(), s.Y = b.at("y").get<double>();
        s.DirX = b.at("dir_x").get<double>(), s.DirY = b.at("dir_y").get<double>();
        s.Energy = b.at("energy").get<double>();
        s.RepeatCounts = b.at("repeat_counts").get<std::vector<std::int64_t>>();
        s.Points.clear();
        for (const auto& p : b.at("points"))
            s.Points.push_back({p.at(0).get<double>(), p.at(1).get<double>(), p.at(2).get<bool>(),
                                p.at(3).get<std::int64_t>(), -1});
        // The dump names only the Next neighbour; Prev is its inverse on a closed ring.
        for (std::size_t i = 0; i < s.Points.size(); ++i) {
            // Next values 1, 2, 0 give Prev values 2, 0, 1. A link out of range is skipped, and a
            // point that nothing links to keeps -1.
            const std::int64_t next = s.Points[i].Next;
            if (next >= 0 && std::size_t(next) < s.Points.size())
                s.Points[std::size_t(next)].Prev = std::int64_t(i);
        }
        bodies.push_back(s.Digest());
    }
    return Finish(dump.at("cycle").get<std::int64_t>(),
                  dump.at("random_state").get<std::uint32_t>(),
                  dump.at("total_eweight").get<std::int64_t>(), std::move(bodies));
}

std::string Hex(std::uint64_t value, int digits) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    // Keeps the last digits of the 16 zero-padded ones, so digits must lie between 0 and 16:
    // 0x1234 with 8 digits gives 00001234. To show the upper half, the caller shifts first.
    return std::string(text + 16 - digits);
}

} // namespace growsim::testing
