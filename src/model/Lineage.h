// Who came from whom: one record for every body a simulation has made, kept beside the body list
// while asked for. Bookkeeping only: nothing of it enters growth or division.
#pragma once

#include <cstdint>

namespace growsim {

// What became of a body: it goes on, it was cut into pieces, or it stopped for good.
enum class TFate : std::uint8_t { Alive, Divided, Spent };

// A body's record, found by its id (its place in the records): the seed is 0, and every body
// made after it takes the next id, in the order the bodies join the list.
struct TLineageEntry {
    std::int64_t Parent = -1;     // the body it was cut from; -1: none (a seed, or a body a
                                  // state started with)
    std::int64_t Born = 0;        // the cycle it was made in
    std::int64_t Ended = -1;      // the cycle it divided or was spent in; -1: it goes on
    std::int64_t FirstChild = -1; // its pieces' first id (they have consecutive ids); -1: none
    double X = 0.0, Y = 0.0;      // its centre when it was made
    std::int32_t Chromosome = -1; // its kind when it was made, by index; -1: made spent
    std::int32_t Generation = 0;  // the seed's 0, a piece's its parent's and one
    std::int32_t Children = 0;    // its pieces, the remnant included
    TFate Fate = TFate::Alive;
};

// A one-link ripening that gave the body another kind: the same body goes on. To is -1 where
// no kind was left to take: the body was spent then, and its record says so too.
struct TTurn {
    std::int64_t Id;
    std::int64_t Cycle;
    std::int32_t From, To;
};

} // namespace growsim
