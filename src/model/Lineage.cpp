// The family tree's records: given as bodies join the list, closed where division settles them.
#include "model/Cromosome_u.h"

namespace growsim {

void TTask::Register(TBody& body, std::int64_t parent) {
    body.Id = nextId_++;
    if (!keepLineage_) return;
    TLineageEntry e;
    e.Parent = parent;
    e.Born = Cycle;
    e.X = body.X;
    e.Y = body.Y;
    if (body.Chromosome) {
        e.Chromosome = body.Chromosome->Index;
    } else {
        e.Ended = Cycle;
        e.Fate = TFate::Spent;
    }
    if (parent >= 0 && std::size_t(parent) < lineage_.size()) {
        TLineageEntry& p = lineage_[std::size_t(parent)];
        e.Generation = p.Generation + 1;
        if (p.FirstChild < 0) p.FirstChild = body.Id;
        ++p.Children;
    }
    lineage_.push_back(e);
}

void TTask::Ended(const TBody& body, TFate fate) {
    if (!keepLineage_ || body.Id < 0 || std::size_t(body.Id) >= lineage_.size()) return;
    TLineageEntry& e = lineage_[std::size_t(body.Id)];
    e.Ended = Cycle;
    e.Fate = fate;
}

void TTask::KeepLineage() {
    if (keepLineage_) return;
    keepLineage_ = true;
    // The bodies there are now are the founders, numbered in list order.
    lineage_.clear();
    turns_.clear();
    nextId_ = 0;
    for (const auto& b : Bodies)
        Register(*b, -1);
}

void TTask::RestoreLineage(std::vector<TLineageEntry> lineage, std::vector<TTurn> turns) {
    keepLineage_ = true;
    lineage_ = std::move(lineage);
    turns_ = std::move(turns);
    nextId_ = std::int64_t(lineage_.size());
}

} // namespace growsim
