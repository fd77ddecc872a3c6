#include "ui/LineageMarks.h"

namespace growsim {

namespace {
// The clades' colours in turn: ten that tell apart at a glance, none of them grey.
constexpr TColor kCladeColors[] = {
    MakeRGB(31, 119, 180),  MakeRGB(255, 127, 14), MakeRGB(44, 160, 44),   MakeRGB(214, 39, 40),
    MakeRGB(148, 103, 189), MakeRGB(140, 86, 75),  MakeRGB(227, 119, 194), MakeRGB(188, 189, 34),
    MakeRGB(23, 190, 207),  MakeRGB(0, 0, 128),
};
} // namespace

void TLineageMarks::Apply(const TTask& task, TDrawSettings& settings) {
    const std::vector<TLineageEntry>& lineage = task.Lineage();
    if (!Any() || !task.KeepsLineage() || lineage.empty()) return;
    const std::size_t n = lineage.size();
    colors_.assign(n, kRuleColor);
    // Parents come before their children, so one pass in id order finds each body's clade.
    if (generation_ >= 0) {
        clade_.assign(n, -1);
        std::int64_t founders = 0;
        for (std::size_t id = 0; id < n; ++id) {
            const TLineageEntry& e = lineage[id];
            if (e.Generation == generation_) {
                clade_[id] = founders++;
            } else if (e.Generation > generation_ && e.Parent >= 0) {
                clade_[id] = clade_[std::size_t(e.Parent)];
            }
            colors_[id] = clade_[id] < 0
                              ? kDimmedColor
                              : kCladeColors[std::size_t(clade_[id]) % std::size(kCladeColors)];
        }
    }
    if (marked_ >= 0 && std::size_t(marked_) < n) {
        // The marked body's line: its ancestors up to the founder, and its descendants (each
        // a body whose parent is of them).
        std::vector<bool> line(n, false);
        for (std::int64_t id = marked_; id >= 0; id = lineage[std::size_t(id)].Parent)
            line[std::size_t(id)] = true;
        for (std::size_t id = std::size_t(marked_) + 1; id < n; ++id) {
            const std::int64_t parent = lineage[id].Parent;
            if (parent >= marked_ && line[std::size_t(parent)]) line[id] = true;
        }
        for (std::size_t id = 0; id < n; ++id)
            if (!line[id]) colors_[id] = kDimmedColor;
    }
    settings.ColorsById = &colors_;
}

} // namespace growsim
