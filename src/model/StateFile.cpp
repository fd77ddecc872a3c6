/*
 * Writes a run as one compact JSON object closed by a checksum, and builds the run again from such
 * text or returns a translated reason for refusing it. The order of members matters: the head with
 * the run's values stands first, then the bodies, then in version 2 the family tree and turns,
 * because the reader streams the text and needs the head to build the simulation before a body
 * arrives. Record readers check one entry and throw; ReadRunState catches, drops the half-built
 * state and returns the reason. Checks that need the whole, such as links and weights, run after
 * the stream ends.
 */
#include "model/StateFile.h"

#include "common/ChunkedText.h"
#include "common/Translate.h"
#include "model/ChromosomeFile.h"
#include "model/JsonStream.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

namespace growsim {

namespace {

using json = TJson;

constexpr const char* kFormat = "growsim-state";
// Two such coordinates differ by at most 2e150, whose square is 4e300; the squares for x and y add
// up to 8e300, still below a double's limit of about 1.8e308.
constexpr double kFarthest = 1e150; // the largest coordinate a state may hold, either sign
// It begins with a comma because it continues an object left open. Inside a JSON string the quotes
// would be escaped, so a file name or chromosome text holding these words does not match it.
constexpr std::string_view kChecksumKey = ",\"checksum\":\"";

// FNV-1a, 64 bits: enough to tell a damaged or edited file, not meant against forgery.
class TChecksum {
public:
    // The result depends on the bytes and their order, not on how they are split into calls, so
    // the writer may add piece by piece and the reader the whole text at once.
    void Add(std::string_view text) {
        // Unsigned, because a negative char would be sign-extended and flip the hash's upper bits
        // too, giving another sum on platforms where char is signed. The multiplication wraps
        // modulo 2^64, which is defined for unsigned types.
        for (unsigned char c : text) {
            hash_ ^= c;
            hash_ *= 0x100000001b3ull;
        }
    }
    std::string Hex() const {
        // Sixteen digits and the closing zero. The padding keeps the length fixed, which the
        // reader's comparison of the text's end relies on.
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
        return text;
    }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// The state's text in pieces, and its checksum, which ends it.
class TStateOut {
public:
    explicit TStateOut(const TStateSink& sink) : out_(sink) {}
    // Both get the same bytes; text sent to the output alone would make the sum disagree when the
    // state is read.
    void Add(std::string_view text) {
        sum_.Add(text);
        out_.Add(text);
    }
    // The ending goes past the sum, since the checksum covers what stands before its own key. It
    // also closes the object that WriteRunState leaves open, so nothing may be added afterwards.
    int Finish() {
        out_.Add(std::string(kChecksumKey) + sum_.Hex() + "\"}\n");
        return out_.Finish();
    }

private:
    TChunkedText out_;
    TChecksum sum_;
};

json BodyJson(const TBody& b, bool withId) {
    json body;
    if (withId) body["id"] = b.Id;
    // The chromosome goes out as its index, a body without one as null; BodyOf turns the index
    // back into a pointer into the loaded task.
    body["chromosome"] = b.Chromosome ? json(b.Chromosome->Index) : json();
    body["x"] = b.X;
    body["y"] = b.Y;
    body["dir_x"] = b.DirX;
    body["dir_y"] = b.DirY;
    body["energy"] = b.Energy;
    json counts = json::array();
    for (const auto& [index, count] : b.RepeatCounts)
        counts.push_back(json::array({index, count}));
    body["repeat_counts"] = std::move(counts);
    // BodyOf reads these five by position. Next and prev are positions in this same list, so the
    // points must keep their order: a triangle has next 1, 2, 0 and prev 2, 0, 1.
    json points = json::array();
    for (const TBodyPoint& p : b.Points)
        points.push_back(json::array({p.X, p.Y, bool(p.Fixed), p.Next, TPointRef(p.Prev)}));
    body["points"] = std::move(points);
    return body;
}

// A refusal of the file, with what was wrong.
struct TRefused {
    // Already translated; ReadRunState puts the words for a damaged file in front of it.
    std::string What;
};

// A whole number within T's range. A real is no count, however large: its conversion to an
// integer past the range would be undefined.
template <typename T> T Whole(const json& v) {
    // The library's test for integers is true for unsigned ones too, so these are taken first:
    // read as signed, a value above the int64 maximum would turn negative. For a 32-bit T,
    // 2147483647 passes and 2147483648 is refused.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u <= std::uint64_t(std::numeric_limits<T>::max())) return T(u);
    } else if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        // For an unsigned T the lower bound is 0, so -1 is refused here. The upper bound is
        // compared unsigned, and the test for i < 0 keeps a negative value from being converted to
        // a huge one.
        if (i >= std::int64_t(std::numeric_limits<T>::min()) &&
            (i < 0 || std::uint64_t(i) <= std::uint64_t(std::numeric_limits<T>::max())))
            return T(i);
    }
    // Reals end here as well, 5.0 included.
    throw TRefused{Translated("TStateFile", "число не целое или вне допустимых значений")};
}

// Whole numbers go through Whole for the range check, while other types use the library's
// conversion, which lets a double be written as 3. Whatever fails is thrown again as a refusal
// that names the key.
template <typename T> T Get(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end())
        throw TRefused{Filled(Translated("TStateFile", "\"%1\" отсутствует"), {key})};
    // The missing key is refused before this block, so its message is not replaced by the one
    // about the range below.
    try {
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
            return Whole<T>(*it);
        else
            return it->get<T>();
    } catch (const json::exception&) {
        throw TRefused{Filled(Translated("TStateFile", "\"%1\" неверного типа"), {key})};
    } catch (const TRefused&) {
        throw TRefused{
            Filled(Translated("TStateFile", "\"%1\" не целое или вне допустимых значений"), {key})};
    }
}

// A row of the series in a state file: a list of its fields in this order.
enum TSeriesField : std::size_t {
    // The numbers are places in the stored list, so a change of order changes the file format:
    // existing rows would be read into the wrong fields.
    kRowCycle,
    kRowBodies,
    kRowActive,
    kRowPoints,
    kRowTotalEWeight,
    kRowActiveEnergy,
    kRowDivisions,
    kRowPerChromosome,
    // Not a field but the count of those above, 8: the writer sizes a row to it and the reader
    // demands exactly that length.
    kRowFields
};

json SeriesRowJson(const TCensus& c) {
    json r = json::array();
    // Filled with nulls first, so that each field is then placed by its number, whatever order the
    // assignments stand in.
    r.get_ref<json::array_t&>().resize(kRowFields);
    r[kRowCycle] = c.Cycle;
    r[kRowBodies] = c.Bodies;
    r[kRowActive] = c.Active;
    r[kRowPoints] = c.Points;
    r[kRowTotalEWeight] = c.TotalEWeight;
    r[kRowActiveEnergy] = c.ActiveEnergy;
    r[kRowDivisions] = c.Divisions;
    r[kRowPerChromosome] = c.PerChromosome;
    return r;
}

TCensus SeriesRowOf(const json& r) {
    // The length must be settled before the indexing below: on a constant list, reading past the
    // end is undefined and does not throw.
    if (!r.is_array() || r.size() != kRowFields || !r[kRowPerChromosome].is_array())
        throw TRefused{Translated("TStateFile", "неверная строка ряда")};
    TCensus c;
    c.Cycle = Whole<std::int64_t>(r[kRowCycle]);
    c.Bodies = Whole<std::size_t>(r[kRowBodies]);
    c.Active = Whole<std::size_t>(r[kRowActive]);
    c.Points = Whole<std::size_t>(r[kRowPoints]);
    c.TotalEWeight = Whole<std::int64_t>(r[kRowTotalEWeight]);
    // A value that is no number makes the library throw its own exception, which ReadRunState also
    // reports as damage.
    c.ActiveEnergy = r[kRowActiveEnergy].get<double>();
    c.Divisions = Whole<std::size_t>(r[kRowDivisions]);
    for (const json& count : r[kRowPerChromosome])
        c.PerChromosome.push_back(Whole<std::size_t>(count));
    return c;
}

// The member itself, never a copy: a copy's end would take memory (see ReleaseJson).
const json& Member(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end())
        throw TRefused{Filled(Translated("TStateFile", "\"%1\" отсутствует"), {key})};
    return *it;
}

// Needs a task whose chromosomes are loaded, because indexes are checked against them and the body
// points into them. The body is handed back to the caller and not added to the task here; when a
// check throws, it is freed on the way out.
std::unique_ptr<TBody> BodyOf(const json& b, TTask& task) {
    if (!b.is_object()) throw TRefused{Translated("TStateFile", "часть записана не объектом")};
    auto body =
        std::make_unique<TBody>(task, nullptr, Get<double>(b, "x"), Get<double>(b, "y"), nullptr);
    // The key must be there even for a body that has no chromosome: null is an answer, a missing
    // key is an error.
    const json& chromosome = b.at("chromosome");
    if (!chromosome.is_null()) {
        const auto index = Get<std::int64_t>(b, "chromosome");
        if (index < 0 || std::uint64_t(index) >= task.ChromosomeCount())
            throw TRefused{Filled(Translated("TStateFile", "хромосомы %1 нет в файле хромосом"),
                                  {std::to_string(index)})};
        body->Chromosome = &task.GetChromosome(std::size_t(index));
    }
    body->DirX = Get<double>(b, "dir_x");
    body->DirY = Get<double>(b, "dir_y");
    body->Energy = Get<double>(b, "energy");
    for (const json& entry : Member(b, "repeat_counts")) {
        if (!entry.is_array() || entry.size() != 2)
            throw TRefused{Translated("TStateFile", "неверная запись счётчика повторов")};
        const auto index = Whole<std::int64_t>(entry[0]);
        const auto count = Whole<std::int64_t>(entry[1]);
        // The upper bounds make the narrowing to 32 bits below exact, and a count of zero is not
        // accepted: such an entry should not have been written.
        if (index < 0 || std::uint64_t(index) >= task.ChromosomeCount() || count < 1 ||
            count > std::numeric_limits<std::int32_t>::max())
            throw TRefused{Translated("TStateFile", "счётчик повторов вне допустимых значений")};
        body->RepeatCounts.Set(std::int32_t(index), std::int32_t(count));
    }
    const json& points = Member(b, "points");
    if (!points.is_array())
        throw TRefused{Translated("TStateFile", "точки части записаны не списком")};
    // Signed, so that it compares with neighbours of -1 without a conversion.
    const auto n = std::int64_t(points.size());
    body->Points.reserve(std::size_t(n));
    for (const json& p : points) {
        if (!p.is_array() || p.size() != 5)
            throw TRefused{Translated("TStateFile", "неверная запись точки")};
        TBodyPoint point(p[2].get<bool>(), p[0].get<double>(), p[1].get<double>());
        const auto next = Whole<std::int64_t>(p[3]), prev = Whole<std::int64_t>(p[4]);
        // The range is checked before the value is narrowed to TPointRef, and it lets the ring
        // checks index the list without further tests. A -1 gets through here and is refused
        // there.
        if (next < -1 || next >= n || prev < -1 || prev >= n)
            throw TRefused{Translated("TStateFile", "сосед точки вне её части")};
        point.Next = TPointRef(next);
        point.Prev = TPointRef(prev);
        body->Points.push_back(point);
    }
    // One closed ring through every point, Prev the inverse of Next, as the cycle needs it.
    for (std::int64_t i = 0; i < n; ++i) {
        const TBodyPoint& p = body->Points[std::size_t(i)];
        if (p.Next < 0 || body->Points[std::size_t(p.Next)].Prev != i || !std::isfinite(p.X) ||
            !std::isfinite(p.Y))
            throw TRefused{Translated("TStateFile", "точки части не замыкаются в одно кольцо")};
    }
    // The check above makes Next a permutation but allows several rings. Four points linked 0-1
    // and 2-3 pass it; the walk from point 0 is back after 2 steps, and 2 is not 4. The test for
    // walked == 0 lets the walk leave its starting point.
    std::int64_t walked = 0;
    for (TPointRef p = 0; n > 0 && (walked == 0 || p != 0) && walked <= n;
         p = body->Points[std::size_t(p)].Next)
        ++walked;
    if (walked != n)
        throw TRefused{Translated("TStateFile", "точки части не замыкаются в одно кольцо")};
    // An empty list gets through the ring checks, having walked 0 of 0 points, so it needs a
    // refusal of its own.
    if (n == 0) throw TRefused{Translated("TStateFile", "у части нет точек")};
    // What the cycle grows and divides: a free point to start a cut from, and the outline
    // closed by no fixed point or by two fixed ring neighbours.
    if (body->Chromosome) {
        // A pair is a fixed point followed by a fixed one. In a ring of four, fixing 0 and 1 gives
        // 2 fixed and 1 pair and is accepted; fixing 0 and 2 gives no pair and is refused. A ring
        // with no free point is refused first, so two fixed points out of two do not pass.
        std::int64_t fixed = 0, fixedPairs = 0;
        for (std::int64_t i = 0; i < n; ++i) {
            const TBodyPoint p = body->Points[std::size_t(i)];
            fixed += p.Fixed;
            fixedPairs += p.Fixed && body->Points[std::size_t(p.Next)].Fixed;
        }
        if (fixed == n || (fixed != 0 && (fixed != 2 || fixedPairs != 1)))
            throw TRefused{
                Translated("TStateFile", "у активной части закреплены не две соседние точки")};
    }
    // Finiteness is asked before the distance limit, because a comparison with NaN is false and
    // such a value would not count as far.
    if (!std::isfinite(body->X) || !std::isfinite(body->Y) || !std::isfinite(body->DirX) ||
        !std::isfinite(body->DirY) || !std::isfinite(body->Energy) || body->Energy < 0)
        throw TRefused{Translated("TStateFile", "у части нечисловые координаты или энергия")};
    // Squares of distances must stay finite, or lengths and cuts turn infinite and the division
    // never ends: no coordinate beyond kFarthest, which no run comes near.
    const auto far = [](double v) { return std::fabs(v) > kFarthest; };
    bool farPoint = far(body->X) || far(body->Y);
    for (const TBodyPoint& p : body->Points)
        farPoint = farPoint || far(p.X) || far(p.Y);
    if (farPoint)
        throw TRefused{Translated("TStateFile", "координаты части больше 1e150 по модулю")};
    return body;
}

// A record of the family tree, the `index`-th: [parent, born, ended, first child, x, y,
// chromosome, generation, children, fate], each within what the tree can hold; the links to
// other records are checked once all are read (CheckLineage).
TLineageEntry LineageEntryOf(const json& r, std::size_t index, std::size_t chromosomes,
                             const std::vector<TLineageEntry>& before) {
    if (!r.is_array() || r.size() != 10 || !r[4].is_number() || !r[5].is_number())
        throw TRefused{Translated("TStateFile", "неверная запись родословной")};
    TLineageEntry e;
    e.Parent = Whole<std::int64_t>(r[0]);
    e.Born = Whole<std::int64_t>(r[1]);
    e.Ended = Whole<std::int64_t>(r[2]);
    e.FirstChild = Whole<std::int64_t>(r[3]);
    e.X = r[4].get<double>();
    e.Y = r[5].get<double>();
    e.Chromosome = Whole<std::int32_t>(r[6]);
    e.Generation = Whole<std::int32_t>(r[7]);
    e.Children = Whole<std::int32_t>(r[8]);
    const auto fate = Whole<std::int32_t>(r[9]);
    // The place in the list is the body's id, which is why the record does not store it.
    const auto id = std::int64_t(index);
    // The order of the terms matters: the parent is known to be below this id before its
    // generation is looked up among the earlier records. A root has parent -1 and generation 0,
    // its pieces generation 1. An end of -1 goes with being alive, and children with having
    // divided. The 64-bit 1 keeps the sum from overflowing at the largest 32-bit generation.
    const bool ok =
        e.Parent >= -1 && e.Parent < id && e.Born >= 0 &&
        (e.Ended == -1 ? fate == int(TFate::Alive)
                       : e.Ended >= e.Born && fate != int(TFate::Alive)) &&
        (e.FirstChild == -1 ? e.Children == 0 : e.FirstChild > id && e.Children > 0) &&
        std::isfinite(e.X) && std::isfinite(e.Y) && e.Chromosome >= -1 &&
        e.Chromosome < std::int64_t(chromosomes) && fate >= 0 && fate <= int(TFate::Spent) &&
        e.Generation ==
            (e.Parent < 0 ? 0 : before[std::size_t(e.Parent)].Generation + std::int64_t(1)) &&
        (e.Children == 0 || fate == int(TFate::Divided));
    if (!ok)
        throw TRefused{Filled(Translated("TStateFile", "запись %1 родословной неверна"),
                              {std::to_string(index)})};
    // Converted after the range check, so the value is one of the enumeration's.
    e.Fate = TFate(fate);
    return e;
}

// The tree whole: each body's pieces are the records that name it their parent, and the bodies
// in the list are the records of those not divided, each once.
void CheckLineage(const std::vector<TLineageEntry>& lineage, const std::vector<std::int64_t>& ids,
                  const std::vector<TTurn>& turns, std::size_t chromosomes) {
    const auto n = std::int64_t(lineage.size());
    std::int64_t undivided = 0;
    for (std::int64_t id = 0; id < n; ++id) {
        const TLineageEntry& e = lineage[std::size_t(id)];
        undivided += e.Fate != TFate::Divided;
        if (e.FirstChild < 0) continue;
        // Written as a subtraction because first child plus count could overflow with a damaged
        // value. With 5 records and a first child at 3, two children fit and three do not.
        if (e.FirstChild >= n || e.Children > n - e.FirstChild)
            throw TRefused{Filled(Translated("TStateFile", "запись %1 родословной неверна"),
                                  {std::to_string(id)})};
        // The pieces of one body lie side by side, so the first id and the count are enough to
        // find them.
        for (std::int64_t c = e.FirstChild; c < e.FirstChild + e.Children; ++c)
            if (lineage[std::size_t(c)].Parent != id)
                throw TRefused{Filled(Translated("TStateFile", "запись %1 родословной неверна"),
                                      {std::to_string(c)})};
    }
    // Marks the ids met so far, so a body listed twice is refused.
    std::vector<bool> seen(lineage.size(), false);
    for (const std::int64_t id : ids) {
        if (id < 0 || id >= n || seen[std::size_t(id)] ||
            lineage[std::size_t(id)].Fate == TFate::Divided)
            throw TRefused{Translated("TStateFile", "родословная не сходится с частями")};
        seen[std::size_t(id)] = true;
    }
    // The ids are distinct and name undivided records by now, so equal counts mean that the two
    // sets are the same. Without this a body left out of the list would go unnoticed.
    if (undivided != std::int64_t(ids.size()))
        throw TRefused{Translated("TStateFile", "родословная не сходится с частями")};
    // A turn may end at -1, no chromosome, but must start from a real one, and it cannot come
    // before its body was born.
    for (const TTurn& t : turns)
        if (t.Id < 0 || t.Id >= n || t.Cycle < lineage[std::size_t(t.Id)].Born || t.From < 0 ||
            t.From >= std::int64_t(chromosomes) || t.To < -1 || t.To >= std::int64_t(chromosomes))
            throw TRefused{Translated("TStateFile", "неверная запись поворота в родословной")};
}

// Checks the shape and the number ranges here; whether the id and chromosomes exist is left to
// CheckLineage, which has the finished tree.
TTurn TurnOf(const json& r) {
    if (!r.is_array() || r.size() != 4)
        throw TRefused{Translated("TStateFile", "неверная запись поворота в родословной")};
    return TTurn{Whole<std::int64_t>(r[0]), Whole<std::int64_t>(r[1]), Whole<std::int32_t>(r[2]),
                 Whole<std::int32_t>(r[3])};
}

} // namespace

// Takes the object's text without its closing brace and ends it as TStateOut::Finish does, so the
// two must change together. A body of {"a":1 comes back with the checksum as its second member,
// the brace and a newline.
std::string SealedRunState(std::string_view body) {
    TChecksum sum;
    sum.Add(body);
    return std::string(body) + std::string(kChecksumKey) + sum.Hex() + "\"}\n";
}

// The head is turned into text in one go, but bodies and tree records one by one, so their JSON
// does not stand in memory together. The commas between them are therefore written by hand.
int WriteRunState(const TTask& task, const TRunSetup& setup, std::int64_t cycle,
                  const TSeries* series, const TStateSink& sink) {
    TStateOut out(sink);
    json head;
    // ReadRunState recognises a cut file by the text beginning with this member, so it must stay
    // the first.
    head["format"] = kFormat;
    // Version 2 adds the body ids, the tree and the turns; a run that keeps no lineage is still
    // written as version 1.
    head["version"] = task.KeepsLineage() ? 2 : 1;
    head["file"] = setup.FileName;
    head["file_text"] = setup.FileText;
    head["def_active_color"] = setup.DefActiveColor;
    head["def_threshold"] = setup.DefThresholdEnergy;
    head["start"] = setup.Start;
    head["energy"] = setup.Energy;
    head["max_bodies"] = setup.MaxBodies;
    head["max_points"] = setup.MaxPoints;
    head["cycles"] = setup.Cycles;
    head["cycle"] = cycle;
    head["random_state"] = task.Random().RandomState;
    head["total_eweight"] = task.TotalEWeight;
    if (series) {
        // Must precede the rows: the reader looks the interval up in the head when the first row
        // arrives. It is written for an empty series too, which is how the reader learns that one
        // was kept.
        head["series_every"] = series->Every();
        json rows = json::array();
        for (const TCensus& c : series->Rows())
            rows.push_back(SeriesRowJson(c));
        head["series"] = std::move(rows);
    }
    // Bytes that are not valid UTF-8, in a file name for instance, are replaced instead of making
    // the dump throw. The form without spaces is needed as well, since the reader compares the
    // beginning of the text literally.
    std::string text = head.dump(-1, ' ', false, json::error_handler_t::replace);
    text.pop_back(); // the closing brace: the bodies follow
    out.Add(text);
    out.Add(",\"bodies\":[");
    bool first = true;
    for (const auto& b : task.Bodies) {
        if (!first) out.Add(",");
        first = false;
        // The list order is kept, because the reader matches the ids to the bodies by position.
        out.Add(BodyJson(*b, task.KeepsLineage()).dump());
    }
    out.Add("]");
    if (task.KeepsLineage()) {
        // Every body ever made, by id, then the turns.
        out.Add(",\"lineage\":[");
        first = true;
        for (const TLineageEntry& e : task.Lineage()) {
            if (!first) out.Add(",");
            first = false;
            // The fields are read back by position in LineageEntryOf, so both lists must keep the
            // same order.
            out.Add(json::array({e.Parent, e.Born, e.Ended, e.FirstChild, e.X, e.Y, e.Chromosome,
                                 e.Generation, e.Children, int(e.Fate)})
                        .dump());
        }
        out.Add("],\"turns\":[");
        first = true;
        for (const TTurn& t : task.Turns()) {
            if (!first) out.Add(",");
            first = false;
            out.Add(json::array({t.Id, t.Cycle, t.From, t.To}).dump());
        }
        out.Add("]");
    }
    return out.Finish();
}

namespace {

// The run's values and the simulation without its bodies, from the head.
void StartRun(const json& doc, TRandom& random, TLoadedState& state) {
    TRunSetup& s = state.Setup;
    s.FileName = Get<std::string>(doc, "file");
    s.FileText = Get<std::string>(doc, "file_text");
    s.DefActiveColor = Get<TColor>(doc, "def_active_color");
    s.DefThresholdEnergy = Get<std::int32_t>(doc, "def_threshold");
    s.Start = Get<std::int32_t>(doc, "start");
    s.Energy = Get<std::int32_t>(doc, "energy");
    s.MaxBodies = Get<std::int64_t>(doc, "max_bodies");
    s.MaxPoints = Get<std::int64_t>(doc, "max_points");
    s.Cycles = Get<std::int64_t>(doc, "cycles");
    state.Cycle = Get<std::int64_t>(doc, "cycle");
    // Zero is accepted for the limits and cycles, but the energy must be at least 1.
    if (s.Energy < 1 || s.MaxBodies < 0 || s.MaxPoints < 0 || state.Cycle < 0 || s.Cycles < 0)
        throw TRefused{Translated("TStateFile", "параметр прогона вне допустимых значений")};
    TLoaderHost host;
    host.DefActiveColor = s.DefActiveColor;
    host.DefThresholdEnergy = s.DefThresholdEnergy;
    host.NameDeclared = [&](const std::string& name) { state.Names.push_back(name); };
    std::string error;
    // The parser's reason comes through this callback, so it is kept here to be joined to the
    // refusal when no task is returned.
    host.ReportError = [&](const TLoadError& e) { error = e.Text("; "); };
    // The chromosomes are parsed from the text stored in the state; the file of that name is not
    // opened here.
    state.Task = ParseChromosomeText(s.FileText, host, random);
    if (!state.Task)
        throw TRefused{Translated("TStateFile", "файл хромосом в нём не загружается: ") + error};
    if (s.Start < 0 || std::size_t(s.Start) >= state.Task->ChromosomeCount())
        throw TRefused{Translated("TStateFile", "начальной хромосомы нет в файле хромосом")};
}

// Why the head is no state this version reads; empty where it is one.
std::string HeadRefused(const json& doc) {
    // Presence is asked first, because indexing a constant object by a missing key is undefined in
    // the library.
    if (!doc.contains("format") || doc["format"] != kFormat)
        return Translated("TStateFile", "не файл состояния growsim");
    if (!doc.contains("version") || !doc["version"].is_number_integer())
        return Translated("TStateFile", "файл повреждён: в нём нет номера версии");
    const auto version = doc["version"].get<std::int64_t>();
    if (version > kStateVersion)
        return Filled(Translated("TStateFile", "записан более новой версией growsim (версия "
                                               "состояния %1, эта версия читает %2)"),
                      {std::to_string(version), std::to_string(kStateVersion)});
    if (version < 1)
        return Filled(Translated("TStateFile", "файл повреждён: версия состояния %1"),
                      {std::to_string(version)});
    return {};
}

// Stops the reading with the reason the head gives (TRefused carries it whole).
struct THeadRefused {
    // Kept apart from TRefused so that ReadRunState does not put the words for a damaged file
    // before it: a newer version, for one, is no damage.
    std::string What;
};

} // namespace

// Returns an empty string on success and the reason otherwise, with the state left empty. The
// stream's callbacks do the building: the start of the bodies list checks head and checksum and
// creates the task, then each record is checked and stored. What concerns the whole follows once
// the stream has ended.
std::string ReadRunState(std::string_view text, TRandom& random, TLoadedState& state) {
    // Emptied at once, so the early returns below also leave no earlier state behind.
    state = TLoadedState{};
    // The checksum closes the object; it covers everything before it.
    const std::size_t at = text.rfind(kChecksumKey);
    // What every state file starts with: a file that does and lacks its end was cut short (a
    // copy or a write that did not finish), which says more than "not a state file".
    const std::string start = std::string("{\"format\":\"") + kFormat + "\"";
    const bool ours = text.substr(0, start.size()) == start;
    if (ours && at == std::string_view::npos)
        return Translated("TStateFile", "файл обрезан: запись состояния в нём не закончена");
    // Taking a substring also works on empty text, where reading the first character would be
    // undefined.
    if (text.substr(0, 1) != "{" || at == std::string_view::npos)
        return Translated("TStateFile", "не файл состояния growsim");
    const std::string_view body = text.substr(0, at);
    std::string_view tail = text.substr(at + kChecksumKey.size());
    TChecksum sum;
    sum.Add(body);
    // Without the newline: trailing line ends are cut from the tail before the comparison, so a
    // lost or converted last newline does not count as damage.
    const std::string expected = sum.Hex() + "\"}";
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r'))
        tail.remove_suffix(1);
    // What the head says comes first (not ours, a newer version), then the checksum, then what
    // the bodies hold.
    const auto sealed = [&]() -> std::string {
        if (tail == expected) return {};
        // The tail is shorter but agrees as far as it goes, say 5 correct digits of the 16: the
        // file was cut within its ending, not altered.
        if (ours && tail.size() < expected.size() && expected.compare(0, tail.size(), tail) == 0)
            return Translated("TStateFile", "файл обрезан: запись состояния в нём не закончена");
        return Translated("TStateFile",
                          "файл повреждён или изменён: контрольная сумма не сходится");
    };
    // Read as it goes: the run's values into a small object, the bodies and the series' rows
    // one at a time, each built, checked and let go, so that a state takes little more memory
    // to load than the simulation it holds.
    TJsonStream reader;
    // Stays empty unless the file has rows or an interval, which tells a run without a series from
    // one whose series has no rows yet.
    std::optional<TSeries> series;
    bool sawBodies = false;
    std::int64_t version = 1;
    std::vector<std::int64_t> ids; // version 2: the bodies' ids in list order
    std::vector<TLineageEntry> lineage;
    std::vector<TTurn> turns;
    bool sawLineage = false;
    reader.ListStart = [&](const std::string& key, bool list, const json& head) {
        if (!list)
            throw TRefused{Filled(Translated("TStateFile", "\"%1\" записано не списком"), {key})};
        if (key != "bodies") return;
        // A second list would start the run again and replace the task that already holds the
        // first list's bodies.
        if (sawBodies) throw TRefused{Translated("TStateFile", "\"bodies\" записано дважды")};
        sawBodies = true;
        // The head is judged before the checksum, and the checksum before StartRun, so the
        // chromosome text is not parsed from a file whose sum disagrees.
        if (std::string why = HeadRefused(head); !why.empty()) throw THeadRefused{why};
        if (std::string why = sealed(); !why.empty()) throw THeadRefused{why};
        StartRun(head, random, state);
        version = head["version"].get<std::int64_t>();
    };
    reader.Lists["bodies"] = [&](const json& b) {
        auto body = BodyOf(b, *state.Task);
        // Set aside for now; the ids are given to the bodies after CheckLineage has matched them
        // with the tree.
        if (version >= 2) ids.push_back(Get<std::int64_t>(b, "id"));
        state.Task->AddBody(std::move(body));
    };
    // After the bodies, in version 2.
    reader.Lists["lineage"] = [&](const json& r) {
        // The bodies must have begun, because the record is checked against the chromosomes of the
        // task created there.
        if (!sawBodies || version < 2)
            throw TRefused{Translated("TStateFile", "\"lineage\" не на своём месте")};
        sawLineage = true;
        lineage.push_back(
            LineageEntryOf(r, lineage.size(), state.Task->ChromosomeCount(), lineage));
    };
    reader.Lists["turns"] = [&](const json& r) {
        if (!sawBodies || version < 2)
            throw TRefused{Translated("TStateFile", "\"turns\" не на своём месте")};
        turns.push_back(TurnOf(r));
    };
    reader.Lists["series"] = [&](const json& row) {
        if (!series) series.emplace(Get<std::int64_t>(reader.Head(), "series_every"));
        series->Append(SeriesRowOf(row));
    };
    const auto refused = [&](std::string why) {
        state = TLoadedState{};
        return why;
    };
    try {
        // The text stops before the checksum's comma, so its object is still open; the brace
        // passed here stands for the missing end.
        const bool parsed = StreamJson(body, '}', reader);
        if (reader.TooDeep())
            return refused(Translated("TStateFile", "файл повреждён: вложен глубже 64 уровней"));
        if (!parsed) {
            // Once the bodies have begun, head and checksum have been accepted, so the fault lies
            // in the JSON itself. Before that, the head's own reason is preferred if there is one.
            if (sawBodies) return refused(Translated("TStateFile", "файл повреждён: это не JSON"));
            if (!reader.Head().empty() && !HeadRefused(reader.Head()).empty())
                return refused(HeadRefused(reader.Head()));
            return refused(Translated("TStateFile", "не файл состояния growsim, или он повреждён"));
        }
        if (!sawBodies) {
            // Without a bodies list the checks at its start did not run, so they are made here in
            // the same order before the absence is reported.
            if (std::string why = HeadRefused(reader.Head()); !why.empty()) return refused(why);
            if (std::string why = sealed(); !why.empty()) return refused(why);
            throw TRefused{Translated("TStateFile", "\"bodies\" отсутствует")};
        }
        const json& doc = reader.Head();
        if (doc.contains("bodies"))
            throw TRefused{Translated("TStateFile", "\"bodies\" записано не списком")};
        TTask& task = *state.Task;
        task.TotalEWeight = Get<std::int64_t>(doc, "total_eweight");
        // Summed again from the bodies as a cross-check: two active bodies of weights 3 and 5 need
        // a stored total of 8. Bodies without a chromosome add nothing.
        std::int64_t weight = 0;
        for (const auto& b : task.Bodies)
            if (b->Chromosome) weight += b->Chromosome->EWeight;
        if (weight != task.TotalEWeight)
            throw TRefused{Translated("TStateFile", "веса частей не сходятся с total_eweight")};
        if (version >= 2) {
            // The flag is set by a record, not by the list, so an empty tree looks like a missing
            // one; that is accepted where there are no bodies.
            if (!sawLineage && !task.Bodies.empty())
                throw TRefused{Translated("TStateFile", "\"lineage\" отсутствует")};
            // Must come before the ids are assigned and before the tree is moved into the task,
            // since the move takes the contents out of these lists.
            CheckLineage(lineage, ids, turns, task.ChromosomeCount());
            for (std::size_t i = 0; i < ids.size(); ++i)
                task.Bodies[i]->Id = ids[i];
            task.RestoreLineage(std::move(lineage), std::move(turns));
        }
        task.Cycle = state.Cycle;
        // The last change to the task, after its bodies, ids, tree and cycle are in place.
        task.Reindex();
        if (doc.contains("series"))
            throw TRefused{Translated("TStateFile", "\"series\" записано не списком")};
        // A series written without rows: no row callback created it, so it is made from the
        // interval alone.
        if (doc.contains("series_every") && !series)
            series.emplace(Get<std::int64_t>(doc, "series_every"));
        if (series) state.Series = std::move(*series);
        // Set last, so whatever the steps above did to the generator is overwritten and the run
        // goes on from the saved number.
        random.RandomState = Get<std::uint32_t>(doc, "random_state");
    } catch (const THeadRefused& r) {
        return refused(r.What);
    } catch (const TRefused& r) {
        return refused(Translated("TStateFile", "файл повреждён: ") + r.What);
    } catch (const json::exception& e) {
        return refused(Translated("TStateFile", "файл повреждён: ") + e.what());
    }
    return {};
}

// Wraps a reason such as ReadRunState returns into a full sentence that names the file.
std::string StateRefusedText(std::string_view name, std::string_view reason) {
    return Filled(Translated("TStateFile", "Файл состояния \"%1\" не принят: %2"), {name, reason});
}

} // namespace growsim
