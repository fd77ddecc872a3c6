// What the drawing area shows of the family tree: one body marked with its line (its ancestors
// and descendants drawn as usual, every other body dimmed), and every body coloured by its
// clade at one generation (each body of that generation and its descendants one colour, the
// generations before it dimmed). Both follow the run as it grows; a saved picture shows them
// only where the user asks.
#pragma once

#include "render/SceneRenderer.h"

#include <cstdint>
#include <vector>

namespace growsim {

class TLineageMarks {
public:
    void Mark(std::int64_t id) { marked_ = id; }
    std::int64_t Marked() const { return marked_; } // -1: none
    void ColourClades(int generation) { generation_ = generation; }
    int CladeGeneration() const { return generation_; } // -1: none
    void Clear() { marked_ = -1, generation_ = -1; }
    bool Any() const { return marked_ >= 0 || generation_ >= 0; }

    // The colours by body id for `task` as it stands now, into `settings` (which then refers
    // to this object's storage); nothing where no mark is set or the tree is not kept.
    void Apply(const TTask& task, TDrawSettings& settings);

private:
    std::int64_t marked_ = -1;
    int generation_ = -1;
    std::vector<TColor> colors_;
    std::vector<std::int64_t> clade_;
};

} // namespace growsim
