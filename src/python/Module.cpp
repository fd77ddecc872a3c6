// growsim's model as a Python module: a colony loaded from a chromosome file (or resumed from a
// state), grown cycle by cycle with the GIL released, read back as numpy arrays, drawn by the
// renderer the window and the runner share, and written as the runner's dump and state files.
// The Python package (growsim/__init__.py) wraps what this core gives.
#include "cli/DumpWriters.h"
#include "common/IniFile.h"
#include "common/MyFunc.h"
#include "common/Settings.h"
#include "common/TextEncoding.h"
#include "common/WholeFiles.h"
#include "common/Workers.h"
#include "model/ChromosomeFile.h"
#include "model/Run.h"
#include "model/StateFile.h"
#include "render/Pictures.h"
#include "render/SceneRenderer.h"
#include "render/View.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;
using namespace growsim;

namespace {

// The package's FileRejected, handed over when the package loads: a chromosome or state file
// that growsim refuses.
PyObject* fileRejected = nullptr;

// Raises the package's exception by calling its type with the message and the line, 0 standing for
// no line. The GIL must be held and the type handed over beforehand. The C++ exception thrown only
// carries the Python error, already set, back through pybind11 to the caller.
[[noreturn]] void Rejected(const std::string& message, std::int64_t line) {
    py::object error = py::reinterpret_borrow<py::object>(fileRejected)(message, line);
    PyErr_SetObject(fileRejected, error.ptr());
    throw py::error_already_set();
}

// Without a path the defaults stand. A path that was given must be readable: a missing file is an
// error here, reported with ENOENT where the reader has no error number of its own.
TSettings SettingsFrom(const std::optional<std::string>& path) {
    TSettings settings;
    if (!path) return settings;
    const TIniFile ini(*path);
    if (!ini.Exists() || ini.ReadError())
        throw py::value_error("settings: cannot read " + *path + ": " +
                              std::strerror(ini.ReadError() ? ini.ReadError() : ENOENT));
    settings.ReadFrom(ini);
    return settings;
}

// One colony: its own generator (each colony draws as a fresh runner does), the run with its
// series, the names of its chromosomes and what it was started with.
class TColony {
public:
    // Loads in a fixed order: the settings first, because the loader's host is built from them,
    // then the task, then the setup, whose energy Start reads, and Seed last, because it works on
    // the run that Start creates. A failure on the way throws, and the half-built colony is freed
    // by its unique_ptr.
    static std::unique_ptr<TColony> Load(const std::string& path,
                                         const std::optional<std::string>& settingsPath) {
        // The constructor is private, which std::make_unique could not reach.
        auto colony = std::unique_ptr<TColony>(new TColony());
        colony->settings_ = SettingsFrom(settingsPath);
        TLoaderHost host = HostWithDefaults(colony->settings_);
        // The names arrive through this callback while the file is being read, so names_ ends up
        // in the order of declaration. The rest of the class looks names up by chromosome index
        // and relies on that order.
        host.NameDeclared = [&](const std::string& name) { colony->names_.push_back(name); };
        std::optional<TLoadError> error;
        host.ReportError = [&](const TLoadError& e) { error = e; };
        auto task = LoadChromosomeFile(path, host, *colony->random_, &colony->setup_.FileText);
        if (!task) {
            // An error that points at no line is raised as OSError. One with a line, or a failure
            // without any report, becomes the package's FileRejected.
            if (error && !error->HasLine) {
                PyErr_SetString(PyExc_OSError, error->Text("\n").c_str());
                throw py::error_already_set();
            }
            Rejected(error ? error->Text("\n") : "файл не загружен", error ? error->Line : 0);
        }
        colony->setup_.FileName = path;
        colony->setup_.DefActiveColor = colony->settings_.DefActiveColor;
        colony->setup_.DefThresholdEnergy = colony->settings_.DefThresholdEnergy;
        colony->setup_.Energy = colony->settings_.EnergyPerCycle;
        colony->Start(std::move(task), 0, TSeries(1));
        colony->Seed(py::none()); // from the first chromosome, as the runner starts
        return colony;
    }

    // Builds a colony from a state's text; Resume and the module's _from_state both end here.
    // There is no Seed, as the bodies come with the state, and the colony's generator is set to
    // the stored one by ReadRunState. `name` serves only the message of a refusal.
    static std::unique_ptr<TColony> FromState(const std::string& text, const std::string& name) {
        auto colony = std::unique_ptr<TColony>(new TColony());
        TLoadedState state;
        const std::string reason = ReadRunState(text, *colony->random_, state);
        if (!reason.empty()) Rejected(StateRefusedText(name, reason), 0);
        colony->names_ = std::move(state.Names);
        // Moved in before Start, which takes the run's energy from setup_.
        colony->setup_ = std::move(state.Setup);
        // A state without a series starts a new one, whose rows then begin at the resumed cycle or
        // later.
        colony->Start(std::move(state.Task), state.Cycle,
                      state.Series ? std::move(*state.Series) : TSeries(1));
        return colony;
    }

    // A file that cannot be read is an OSError; one that is read but refused is a FileRejected,
    // raised by FromState.
    static std::unique_ptr<TColony> Resume(const std::string& path) {
        std::string bytes;
        if (int err = ReadWholeFile(path, bytes)) {
            PyErr_SetString(PyExc_OSError, ReadFailure(path, err).Text("\n").c_str());
            throw py::error_already_set();
        }
        return FromState(bytes, path);
    }

    const std::vector<std::string>& Names() const { return names_; }
    TTask& Task() const { return run_->Task(); }
    std::int64_t Cycle() const { return run_->Cycle(); }

    py::list Chromosomes() const {
        py::list list;
        for (std::size_t i = 0; i < Task().ChromosomeCount(); ++i) {
            const TChromosome& c = Task().GetChromosome(i);
            py::list links;
            for (std::size_t k = 0; k < c.ConnectionCount(); ++k) {
                const TChromosomeConnection& link = c.GetConnection(k);
                py::list targets;
                // Targets are given by name: the chromosome's Index is its place in names_.
                for (const TChromosome* t : link.Targets)
                    targets.append(names_[std::size_t(t->Index)]);
                links.append(py::dict(py::arg("dweight") = link.DWeight,
                                      py::arg("angle") = link.Angle, py::arg("targets") = targets));
            }
            list.append(
                py::dict(py::arg("name") = names_[i],
                         py::arg("colour") =
                             py::make_tuple(RedOf(c.Color), GreenOf(c.Color), BlueOf(c.Color)),
                         py::arg("threshold") = c.Threshold, py::arg("eweight") = c.EWeight,
                         py::arg("spherical") = c.Spherical,
                         py::arg("repeat_limit") = c.RepeatLimit, py::arg("links") = links));
        }
        return list;
    }

    // Takes None for the first chromosome, a name in any letter case, or an index from 0. A
    // negative index raises IndexError and does not count from the end as in a Python list. The
    // choice is also stored in setup_, so that a saved state knows where the run started.
    void Seed(const py::object& start) {
        std::size_t index = 0;
        if (py::isinstance<py::str>(start)) {
            const std::string wanted = UpperCase(start.cast<std::string>());
            // One past the last index stands for "not found" until a name matches.
            index = names_.size();
            for (std::size_t i = 0; i < names_.size(); ++i)
                if (names_[i] == wanted) index = i;
            if (index == names_.size())
                throw py::value_error("no chromosome named " + start.cast<std::string>());
        } else if (!start.is_none()) {
            const auto i = start.cast<std::int64_t>();
            if (i < 0 || std::size_t(i) >= names_.size())
                throw py::index_error("no chromosome " + std::to_string(i));
            index = std::size_t(i);
        }
        run_->Seed(index);
        setup_.Start = std::int32_t(index);
    }

    // One cycle with `energy`; false where no body is active (nothing ran).
    bool Step(std::int64_t energy) {
        // The checks that can raise come before the run is touched, so a refused call leaves the
        // colony as it was.
        CheckEnergy(energy);
        if (!CycleMayRun(Task())) return false;
        // Empty limits replace those of an earlier Run, which would otherwise still apply to this
        // single cycle.
        run_->SetLimits({});
        run_->GoOn();
        // The energy goes to the run alone. setup_.Energy keeps the value from loading or from the
        // last Run, and that is the one a saved state records.
        run_->SetEnergy(double(energy));
        // No Python object may be touched from here on. The guard takes the GIL back when it goes
        // out of scope, also when Step throws.
        py::gil_scoped_release free;
        run_->Step();
        return true;
    }

    // Up to `cycles` more cycles under the limits, the GIL released; between cycles, every
    // tenth of a second, the interpreter's signals (Ctrl+C stops here, the colony whole) and
    // every `every` cycles `progress(cycle)`. Returns why the run stopped.
    std::string Run(std::int64_t cycles, std::int64_t energy, std::int64_t maxBodies,
                    std::int64_t maxPoints, std::optional<int> threads, py::object progress,
                    std::int64_t every) {
        // Every argument is checked before the limits, the run or setup_ change. The thread count
        // comes last because setting it acts at once.
        if (cycles < 0) throw py::value_error("cycles must be 0 or more");
        CheckEnergy(energy);
        if (maxBodies < 0 || maxPoints < 0)
            throw py::value_error("max_bodies and max_points must be 0 or more");
        if (every < 1) throw py::value_error("every must be 1 or more");
        if (threads) {
            if (*threads < 1) throw py::value_error("threads must be 1 or more");
            // The count is process-wide: it stays in force after this run and for other colonies
            // too.
            SetWorkerThreads(*threads);
        }
        TRunLimits limits;
        // For the bodies and points 0 means no limit, so the limit is left unset here, while
        // setup_ below stores the 0 itself, which a state file reads the same way.
        if (maxBodies > 0) limits.Bodies = maxBodies;
        if (maxPoints > 0) limits.Points = maxPoints;
        // The argument is relative, the limit absolute: 10 more cycles from cycle 40 give a limit
        // of 50. The same absolute number goes into setup_.Cycles.
        limits.Cycles = Cycle() + cycles;
        run_->SetLimits(limits);
        // The limits are this run's: a colony that stands at them already does not grow.
        run_->GoOn();
        run_->HaltIfAtLimit();
        run_->SetEnergy(double(energy));
        // Recorded before the loop, so a state saved after Ctrl+C or after an exception in
        // `progress` still carries what this run was asked to do. CheckEnergy has made sure that
        // the cast loses nothing.
        setup_.Energy = std::int32_t(energy);
        setup_.MaxBodies = maxBodies;
        setup_.MaxPoints = maxPoints;
        setup_.Cycles = *limits.Cycles;
        using TClock = std::chrono::steady_clock;
        while (run_->MayStep()) {
            {
                py::gil_scoped_release free;
                const auto until = TClock::now() + std::chrono::milliseconds(100);
                // The step comes before the test on purpose. After a report at cycle 10 with
                // `every` 10, a loop that tested first would find 10 % 10 == 0, run nothing and
                // stay at that cycle for good. The clock is read between cycles, so one long cycle
                // can hold signals back for longer than the tenth of a second.
                do {
                    run_->Step();
                } while (run_->MayStep() && Cycle() % every != 0 && TClock::now() < until);
            }
            if (PyErr_CheckSignals() != 0) throw py::error_already_set();
            // A batch may also end on the clock, so the cycle is tested again here. With `every`
            // 10 and an end at cycle 25, the calls are for 10 and 20 and none is made for 25.
            if (!progress.is_none() && Cycle() % every == 0) progress(Cycle());
        }
        return StopName(run_->EndReason());
    }

    // One numpy column per field and one row per body, in list order. `first_point` and
    // `point_count` cut a body's share out of the arrays that Points returns, so the two methods
    // must walk the bodies in the same order.
    py::dict Bodies() const {
        const TTask& task = Task();
        const auto n = py::ssize_t(task.BodyCount());
        py::array_t<std::int32_t> chromosome(n);
        py::array_t<double> x(n), y(n), dirX(n), dirY(n), energy(n);
        py::array_t<bool> active(n);
        py::array_t<std::int64_t> id(n), first(n), count(n);
        std::int32_t* k = chromosome.mutable_data();
        double *px = x.mutable_data(), *py_ = y.mutable_data(), *dx = dirX.mutable_data(),
               *dy = dirY.mutable_data(), *e = energy.mutable_data();
        bool* a = active.mutable_data();
        std::int64_t *ids = id.mutable_data(), *f = first.mutable_data(), *c = count.mutable_data();
        std::int64_t at = 0;
        for (py::ssize_t i = 0; i < n; ++i) {
            const TBody& b = task.GetBody(std::size_t(i));
            // A body without a chromosome is spent: it gets index -1 and active False.
            k[i] = b.Chromosome ? b.Chromosome->Index : -1;
            px[i] = b.X, py_[i] = b.Y, dx[i] = b.DirX, dy[i] = b.DirY, e[i] = b.Energy;
            a[i] = b.Chromosome != nullptr;
            ids[i] = b.Id;
            // The running total before this body. Bodies of 4, 6 and 5 points get first_point 0, 4
            // and 10.
            f[i] = at;
            c[i] = std::int64_t(b.PointCount());
            at += std::int64_t(b.PointCount());
        }
        py::dict d;
        d["id"] = id, d["chromosome"] = chromosome, d["x"] = x, d["y"] = y, d["dir_x"] = dirX;
        d["dir_y"] = dirY, d["energy"] = energy, d["active"] = active, d["first_point"] = first;
        d["point_count"] = count;
        return d;
    }

    // Every body's points in list order, each body's in its own list order; `next` is the
    // index of the point that follows in the ring.
    py::dict Points() const {
        const TTask& task = Task();
        std::size_t total = 0;
        // The arrays are allocated once at their full size, so the points are counted beforehand.
        for (const auto& b : task.Bodies)
            total += b->PointCount();
        py::array_t<double> xy({py::ssize_t(total), py::ssize_t(2)});
        const auto n = py::ssize_t(total);
        py::array_t<bool> fixed{n};
        py::array_t<std::int64_t> next{n}, body{n};
        double* xyw = xy.mutable_data();
        bool* fx = fixed.mutable_data();
        std::int64_t *nx = next.mutable_data(), *bd = body.mutable_data();
        std::int64_t at = 0;
        for (std::size_t i = 0; i < task.BodyCount(); ++i) {
            const TBody& b = task.GetBody(i);
            const std::int64_t base = at;
            for (const TBodyPoint& p : b.Points) {
                xyw[2 * at] = p.X;
                xyw[2 * at + 1] = p.Y;
                fx[at] = p.Fixed;
                // p.Next counts within the body, and `base` turns it into a row of the whole
                // array: in a body whose points start at row 4, a Next of 0 gives 4, which closes
                // the ring.
                nx[at] = base + p.Next;
                bd[at] = std::int64_t(i);
                ++at;
            }
        }
        py::dict d;
        d["xy"] = xy, d["fixed"] = fixed, d["next"] = next, d["body"] = body;
        return d;
    }

    // The family tree: a row per body ever made, by id; and the turns.
    py::dict Lineage() const {
        const std::vector<TLineageEntry>& lineage = Task().Lineage();
        const auto n = py::ssize_t(lineage.size());
        py::array_t<std::int64_t> id(n), parent(n), born(n), ended(n);
        py::array_t<std::int32_t> generation(n), chromosome(n);
        py::array_t<std::int8_t> fate(n);
        py::array_t<double> x(n), y(n);
        for (py::ssize_t i = 0; i < n; ++i) {
            const TLineageEntry& e = lineage[std::size_t(i)];
            // The place in the list is the body's id, so parents can be looked up directly by row.
            id.mutable_data()[i] = i;
            parent.mutable_data()[i] = e.Parent;
            born.mutable_data()[i] = e.Born;
            ended.mutable_data()[i] = e.Ended;
            generation.mutable_data()[i] = e.Generation;
            chromosome.mutable_data()[i] = e.Chromosome;
            fate.mutable_data()[i] = std::int8_t(e.Fate);
            x.mutable_data()[i] = e.X;
            y.mutable_data()[i] = e.Y;
        }
        py::dict d;
        d["id"] = id, d["parent"] = parent, d["chromosome"] = chromosome, d["born"] = born;
        d["ended"] = ended, d["fate"] = fate, d["generation"] = generation, d["x"] = x;
        d["y"] = y;
        return d;
    }
    py::dict Turns() const {
        const std::vector<TTurn>& turns = Task().Turns();
        const auto n = py::ssize_t(turns.size());
        py::array_t<std::int64_t> id(n), cycle(n);
        py::array_t<std::int32_t> from(n), to(n);
        for (py::ssize_t i = 0; i < n; ++i) {
            const TTurn& t = turns[std::size_t(i)];
            id.mutable_data()[i] = t.Id, cycle.mutable_data()[i] = t.Cycle;
            from.mutable_data()[i] = t.From, to.mutable_data()[i] = t.To;
        }
        py::dict d;
        d["id"] = id, d["cycle"] = cycle, d["from"] = from, d["to"] = to;
        return d;
    }

    py::dict Series() const {
        const auto& rows = run_->Series().Rows();
        const auto n = py::ssize_t(rows.size());
        py::array_t<std::int64_t> cycle(n), bodies(n), active(n), points(n), weight(n),
            divisions(n);
        py::array_t<double> energy(n);
        // A separate array is made for each chromosome. Copies of a py::array_t share one buffer,
        // so filling the vector with copies would make all the columns the same.
        std::vector<py::array_t<std::int64_t>> kinds;
        for (std::size_t k = 0; k < names_.size(); ++k)
            kinds.emplace_back(n);
        for (py::ssize_t i = 0; i < n; ++i) {
            const TCensus& c = rows[std::size_t(i)];
            cycle.mutable_at(i) = c.Cycle;
            bodies.mutable_at(i) = std::int64_t(c.Bodies);
            active.mutable_at(i) = std::int64_t(c.Active);
            points.mutable_at(i) = std::int64_t(c.Points);
            weight.mutable_at(i) = c.TotalEWeight;
            energy.mutable_at(i) = c.ActiveEnergy;
            divisions.mutable_at(i) = std::int64_t(c.Divisions);
            // Chromosomes missing from a row's counts read as 0, as in the chart.
            for (std::size_t k = 0; k < kinds.size(); ++k)
                kinds[k].mutable_at(i) =
                    k < c.PerChromosome.size() ? std::int64_t(c.PerChromosome[k]) : 0;
        }
        py::dict d;
        d["cycle"] = cycle, d["bodies"] = bodies, d["active"] = active, d["points"] = points;
        d["total_eweight"] = weight, d["active_energy"] = energy, d["divisions"] = divisions;
        for (std::size_t k = 0; k < kinds.size(); ++k)
            d[py::str(names_[k])] = kinds[k];
        return d;
    }

    // Checks the size before any picture memory is asked for. With `fit` the view is computed from
    // the colony and `scale` is ignored; otherwise the view keeps its default position and takes
    // the scale given.
    TView ViewOf(std::pair<int, int> size, bool fit, double scale) const {
        const auto [w, h] = size;
        if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide)
            throw py::value_error("size takes (width, height) from 1 to " +
                                  std::to_string(kMaxPictureSide));
        if (fit) return FitView(Task(), w, h);
        TView view;
        view.Width = w, view.Height = h, view.Scale = scale;
        return view;
    }
    // The arguments can only switch something on: passing false leaves whatever the settings say.
    TDrawSettings DrawOf(bool wire, bool directions) const {
        TDrawSettings draw = DrawSettingsOf(settings_);
        draw.UseWire = wire || settings_.UseWire;
        draw.ShowDirection = directions || settings_.ShowDirection;
        return draw;
    }
    static TPictureBackground BackgroundOf(const std::string& name) {
        if (name == "checkerboard") return TPictureBackground::Checkerboard;
        if (name == "white") return TPictureBackground::White;
        if (name == "transparent") return TPictureBackground::Transparent;
        throw py::value_error("background takes checkerboard, white or transparent, not " + name);
    }

    // The picture shared by Render and SavePng. RGBA8888 fixes the byte order as red, green, blue,
    // alpha on any processor, which the numpy copy in Render depends on.
    QImage Picture(std::pair<int, int> size, bool fit, double scale, bool wire, bool directions,
                   const std::string& background) const {
        QImage image;
        const TPictureBackground on = BackgroundOf(background);
        {
            // ViewOf may throw a value_error in this block. That is a plain C++ exception, turned
            // into a Python one only after the guard has taken the GIL back.
            py::gil_scoped_release free;
            image = RenderOnBackground(Task(), ViewOf(size, fit, scale), DrawOf(wire, directions),
                                       MakeBackTile(), on);
        }
        // pybind11 passes bad_alloc on to Python as MemoryError.
        if (image.isNull()) throw std::bad_alloc();
        return image.convertToFormat(QImage::Format_RGBA8888);
    }

    // Gives an array of shape (height, width, 4), rows first as numpy expects, with a copy of the
    // pixels, as the image itself ends with this call.
    py::array_t<std::uint8_t> Render(std::pair<int, int> size, bool fit, double scale, bool wire,
                                     bool directions, const std::string& background) const {
        const QImage image = Picture(size, fit, scale, wire, directions, background);
        py::array_t<std::uint8_t> pixels(
            {py::ssize_t(image.height()), py::ssize_t(image.width()), py::ssize_t(4)});
        auto out = pixels.mutable_unchecked<3>();
        // Going through constScanLine leaves the image's row stride to Qt. A picture 300 wide is
        // copied in rows of 1200 bytes.
        for (int row = 0; row < image.height(); ++row)
            std::memcpy(&out(row, 0, 0), image.constScanLine(row), std::size_t(image.width()) * 4);
        return pixels;
    }

    void SavePng(const std::string& path, std::pair<int, int> size, bool fit, double scale,
                 bool wire, bool directions, const std::string& background) const {
        QImage image = Picture(size, fit, scale, wire, directions, background);
        // On an opaque background the alpha channel says nothing, so the image is encoded without
        // one.
        if (background != "transparent") image = image.convertToFormat(QImage::Format_RGB32);
        QByteArray bytes;
        if (!EncodePng(image, bytes)) throw std::bad_alloc();
        Write(path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
    }

    void SaveSvg(const std::string& path, std::pair<int, int> size, bool fit, double scale,
                 bool wire, bool directions) const {
        const QByteArray bytes =
            EncodeSvg(Task(), ViewOf(size, fit, scale), DrawOf(wire, directions), MakeBackTile());
        Write(path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
    }

    std::string Dump() const {
        std::string text;
        // The generator is passed along with the colony, so the dump reflects its current state as
        // well.
        WriteStateDump(Task(), Cycle(), names_, Task().Random(), [&](std::string_view piece) {
            text += piece;
            return 0;
        });
        return text;
    }

    // The same text as SaveState writes, kept in memory and returned as bytes, the form
    // _from_state takes. The sink answers 0 each time, so it does not end the writing early.
    py::bytes State() const {
        std::string text;
        WriteRunState(Task(), setup_, Cycle(), &run_->Series(), [&](std::string_view piece) {
            text += piece;
            return 0;
        });
        return py::bytes(text);
    }

    // Streams the state to the file piece by piece without building the whole text first. The
    // first error wins: if a write fails with ENOSPC, WriteRunState returns that number, Commit is
    // skipped and the caller gets an OSError with it.
    void SaveState(const std::string& path) const {
        TOutputFile file;
        int err = file.Open(path);
        if (!err)
            err = WriteRunState(Task(), setup_, Cycle(), &run_->Series(),
                                [&file](std::string_view text) { return file.Write(text); });
        if (!err) err = file.Commit();
        if (err) ThrowWrite(path, err);
    }

private:
    TColony() : random_(std::make_unique<TRandom>()) {}

    // A cycle's energy as the runner and a state take it: a whole number of 1 or more.
    static void CheckEnergy(std::int64_t energy) {
        // The upper bound is that of setup_.Energy, a 32-bit field: 2147483647 passes and
        // 2147483648 is refused.
        if (energy < 1 || energy > std::numeric_limits<std::int32_t>::max())
            throw py::value_error("energy takes a whole number of 1 or more, not " +
                                  std::to_string(energy));
    }

    // Creates the run both factories need. setup_.Energy must be set by then, and Task() can be
    // used only after the first line, as it reaches the task through run_.
    void Start(std::unique_ptr<TTask> task, std::int64_t cycle, TSeries series) {
        run_ = std::make_unique<TRun>(std::move(task), double(setup_.Energy), cycle);
        run_->KeepSeries(std::move(series));
        // The family tree from where the colony stands, as the window keeps it.
        Task().KeepLineage();
    }

    // OSError with the writer's own error number, whatever errno holds by now.
    [[noreturn]] static void ThrowWrite(const std::string& path, int err) {
        // PyErr_SetFromErrnoWithFilename reads errno, which later calls may have changed, so the
        // number kept from the failure is put back. Python picks the subclass from it, such as
        // PermissionError for EACCES.
        errno = err;
        PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
        throw py::error_already_set();
    }
    static void Write(const std::string& path, std::string_view bytes) {
        if (int err = WriteFileAtomically(path, bytes)) {
            ThrowWrite(path, err);
        }
    }

    // The task in run_ draws from this generator, so it is declared first and thereby destroyed
    // last. Being on the heap, it also keeps its address.
    std::unique_ptr<TRandom> random_;
    // Filled by Load alone. A colony made from a state keeps the default settings, also for
    // drawing.
    TSettings settings_;
    TRunSetup setup_;
    std::vector<std::string> names_;
    // Null until Start. Both factories call Start before they return, so Python does not meet a
    // colony without a run.
    std::unique_ptr<TRun> run_;
};

} // namespace

PYBIND11_MODULE(_growsim, m) {
    m.doc() = "The core of growsim's Python module; use the package growsim.";
    m.def("_set_file_rejected", [](py::object type) {
        // release() gives up the reference without dropping it, so the type stays alive for
        // Rejected. This must be called before the first file is loaded.
        fileRejected = type.release().ptr(); // kept for the life of the interpreter
    });
    // No constructor is bound, so Python gets a colony only from the three static functions, each
    // of which returns one ready to use.
    py::class_<TColony>(m, "Colony")
        .def_static("_load", &TColony::Load, py::arg("path"), py::arg("settings") = py::none())
        .def_static("_resume", &TColony::Resume, py::arg("path"))
        .def_static(
            "_from_state",
            [](const py::bytes& text) { return TColony::FromState(std::string(text), "<pickle>"); },
            py::arg("state"))
        .def_property_readonly("chromosomes", &TColony::Chromosomes)
        .def_property_readonly("names", &TColony::Names)
        .def_property_readonly("cycle", &TColony::Cycle)
        .def_property_readonly("body_count", [](const TColony& c) { return c.Task().BodyCount(); })
        .def("seed", &TColony::Seed, py::arg("start") = py::none())
        .def("step", &TColony::Step, py::arg("energy") = 20)
        .def("_run", &TColony::Run, py::arg("cycles"), py::arg("energy"), py::arg("max_bodies"),
             py::arg("max_points"), py::arg("threads"), py::arg("progress"), py::arg("every"))
        .def("_bodies", &TColony::Bodies)
        .def("_points", &TColony::Points)
        .def("_series", &TColony::Series)
        .def("_lineage", &TColony::Lineage)
        .def("_turns", &TColony::Turns)
        .def("_render", &TColony::Render)
        .def("_save_png", &TColony::SavePng)
        .def("_save_svg", &TColony::SaveSvg)
        .def("dump", &TColony::Dump, "The runner's JSON dump of the colony as it stands, as text.")
        .def("_state", &TColony::State)
        .def("save_state", &TColony::SaveState, py::arg("path"),
             "Writes the colony as a state file (growsim-cli resume and the window read it).");
}
