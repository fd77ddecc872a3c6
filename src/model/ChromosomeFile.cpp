/*
 * Turns the text of a part description file into a TTask, or into one reported error and no task.
 * Each line is trimmed, normalised into comma-separated upper-case fields and handed to the
 * loader, which fills the part whose block is open. References between parts are collected by name
 * during that pass and linked in a second one, so a CHILD line may name a part declared further
 * down. The first error stops everything, and the half-built task is dropped with the loader. The
 * functions at the end wrap this for text in memory and for files on disk.
 */
#include "model/ChromosomeFile.h"
#include "common/TextEncoding.h"
#include "common/Translate.h"

#include "common/WholeFiles.h"

#include <unordered_map>
#include <vector>

namespace growsim {

namespace {

// Trims every character up to the blank (control characters included), as the file format
// always has; the settings file's own trim takes only blanks, tabs and a line's CR.
std::string_view Trim(std::string_view s) {
    // The cast matters: where char is signed, bytes of 128 and above (non-ASCII letters in UTF-8)
    // would compare as negative and be cut off.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32)
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32)
        s.remove_suffix(1);
    return s;
}

// Replaces every non-overlapping `from` (scanning left to right) by `to`, until stable.
void ReplaceUntilStable(std::string& s, std::string_view from, std::string_view to) {
    // One pass is not enough, since matches do not overlap: ",,," becomes ",," in the first pass
    // and "," in the second. The loop ends only because each replacement shortens the text, so
    // `to` must be shorter than `from`.
    for (;;) {
        std::string out;
        std::size_t start = 0, pos;
        bool changed = false;
        while ((pos = s.find(from, start)) != std::string::npos) {
            out.append(s, start, pos - start);
            out += to;
            start = pos + from.size();
            changed = true;
        }
        if (!changed) return;
        out.append(s, start);
        s.swap(out);
    }
}

// One pending reference of a CHILD line: resolved once the whole file has been read.
struct TPending {
    // Chromosome and Link are positions, not pointers. The name is copied because the field views
    // it comes from die with their line.
    std::int64_t Line;
    std::int32_t Chromosome;
    std::int32_t Link;
    std::string Name;
};

// Holds the state of one load: the task being built, whether a block is open, and the line an
// error would refer to. Run moves the task out, so a loader serves for a single run.
class TLoader {
public:
    TLoader(const TLoaderHost& host, TRandom& random)
        : host_(host), task_(std::make_unique<TTask>(random)) {}

    std::unique_ptr<TTask> Run(std::string_view text) {
        // Text handed in directly (by a test, the fuzzer) ends at a NUL as a file's does.
        text = text.substr(0, text.find('\0'));
        std::vector<std::string_view> lines = SplitLines(text);
        for (std::size_t i = 0; i < lines.size() && !failed_; ++i) {
            line_ = std::int64_t(i) + 1;
            std::string_view trimmed = Trim(lines[i]);
            // Kept as written, before normalising, so that an error quotes the user's own spelling
            // rather than the upper-case fields.
            lineText_.assign(trimmed);
            std::string normal = NormaliseLine(trimmed);
            if (normal.empty() || normal.front() == ';') continue;
            Interpret(normal);
        }
        if (!failed_) Resolve();
        if (!failed_ && task_->ChromosomeCount() == 0) {
            // A file with no part at all is blamed on the line after its last: 4 for a file of
            // three lines, 0 for an empty one.
            line_ = lines.empty() ? 0 : std::int64_t(lines.size()) + 1;
            Report(Translated("TLoader", "Не найдены описания PART"));
        }
        if (failed_) return nullptr;
        return std::move(task_);
    }

private:
    // CR, LF and CR LF each end one line, and blank lines are kept, so positions match the line
    // numbers an editor shows. "a\r\n\nb" gives "a", "" and "b"; a break at the very end adds no
    // further line.
    static std::vector<std::string_view> SplitLines(std::string_view text) {
        std::vector<std::string_view> lines;
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r' && text[i] != '\n') continue;
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
        if (start < text.size()) lines.push_back(text.substr(start));
        return lines;
    }

    // Sets failed_ even when the host has no callback. Callers must return right after it: the
    // loops of Run, Child and Resolve stop on the flag, which keeps it to one report per load.
    void Report(std::string message) {
        failed_ = true;
        if (host_.ReportError)
            host_.ReportError(TLoadError{true, line_, std::move(message), lineText_});
    }

    // Valid only once a part exists. The inBlock_ test made before each use ensures that: a header
    // that fails after setting the flag also ends the load.
    TChromosome& Current() { return *task_->Chromosomes.back(); }

    void Interpret(const std::string& normal) {
        // Commands are compared in upper case because NormaliseLine has already converted the
        // line, so "eweight = 5" arrives as the fields EWEIGHT and 5.
        SplitFields(normal, ',', fields_);
        const std::string_view command = fields_[0];
        if (command == "PART") {
            Header();
        } else if (command == "EWEIGHT") {
            PositiveKey("EWEIGHT", [](TChromosome& c, std::int32_t v) { c.EWeight = v; });
        } else if (command == "THRESHOLD") {
            PositiveKey("THRESHOLD", [](TChromosome& c, std::int32_t v) { c.Threshold = v; });
        } else if (command == "REPEATLIMIT") {
            PositiveKey("REPEATLIMIT", [](TChromosome& c, std::int32_t v) { c.RepeatLimit = v; });
        } else if (command == "SPHERICAL") {
            double value = fields_.size() == 2 ? StrToFloatZero(fields_[1]) : 0.0;
            // Written as a negated range so that a NaN, which fails both comparisons, is refused
            // as well.
            if (fields_.size() != 2 || !(value >= 0.0 && value <= 1.0))
                return Report(Translated("TLoader", "Неверный формат, или значение SPHERICAL"));
            if (!inBlock_) return Report(Translated("TLoader", "Недопустимое появление SPHERICAL"));
            Current().Spherical = value;
        } else if (command == "COLOR") {
            if (fields_.size() != 4)
                return Report(Translated("TLoader", "Неверный формат, или значение COLOR"));
            if (!inBlock_) return Report(Translated("TLoader", "Недопустимое появление COLOR"));
            std::int32_t rgb[3];
            // A component that is no integer counts as 0 instead of failing the load. Only the low
            // byte of the others is kept, so 300 gives 44 and -1 gives 255.
            for (int k = 0; k < 3; ++k)
                if (!ParseFileInteger(fields_[std::size_t(k) + 1], rgb[k])) rgb[k] = 0;
            Current().Color = MakeRGB(std::uint8_t(rgb[0] & 0xFF), std::uint8_t(rgb[1] & 0xFF),
                                      std::uint8_t(rgb[2] & 0xFF));
        } else if (command == "CHILD") {
            Child();
        } else if (command == "}") {
            if (!inBlock_) return Report(Translated("TLoader", "Недопустимое появление \"}\""));
            inBlock_ = false;
        } else {
            Report(Translated("TLoader", "Неизвестная команда"));
        }
    }

    void Header() {
        if (inBlock_) return Report(Translated("TLoader", "Найдено вложенное описание PART"));
        inBlock_ = true;
        // Blanks separate fields, so a name cannot contain one: "PART a {" has three fields, "PART
        // my part {" has four and is refused. The brace must stand on the header's line.
        if (fields_.size() != 3 || fields_[2] != "{")
            return Report(Translated("TLoader", "Неверный формат заголовка PART"));
        std::string name(fields_[1]);
        // The part's index is the count before it is added, so the first part gets 0. Names are
        // already in upper case, which makes "a" and "A" duplicates.
        auto [it, added] = nameIndex_.emplace(name, std::int32_t(task_->ChromosomeCount()));
        if (!added)
            return Report(Filled(Translated("TLoader", "Имя \"%1\" уже существует"), {name}));
        if (host_.NameDeclared) host_.NameDeclared(name);
        task_->AddChromosome(
            std::make_unique<TChromosome>(host_.DefActiveColor, host_.DefThresholdEnergy, 1));
    }

    // Shared by the keys that take one integer of 1 or more. `store` runs only after the format
    // and the block have been checked, so a refused line changes nothing in the part.
    template <typename Store> void PositiveKey(const char* key, Store store) {
        std::int32_t value = 0;
        if (fields_.size() != 2 || !ParseFileInteger(fields_[1], value) || value < 1)
            return Report(Filled(Translated("TLoader", "Неверный формат, или значение %1"), {key}));
        if (!inBlock_)
            return Report(Filled(Translated("TLoader", "Недопустимое появление %1"), {key}));
        store(Current(), value);
    }

    void Child() {
        // The command plus key and value pairs always make an odd number of fields. CHILD alone
        // passes and adds a connection with its initial values and no targets.
        if (fields_.size() % 2 == 0) return Report(Translated("TLoader", "Неверный формат CHILD"));
        if (!inBlock_) return Report(Translated("TLoader", "Недопустимое появление CHILD"));
        TChromosome& chromosome = Current();
        chromosome.AddConnection(std::make_unique<TChromosomeConnection>(1, 0));
        TChromosomeConnection& link = *chromosome.Connections.back();
        for (std::size_t k = 1; k + 1 < fields_.size() && !failed_; k += 2) {
            const std::string_view key = fields_[k];
            const std::string_view value = fields_[k + 1];
            if (key == "DWEIGHT") {
                std::int32_t v = 0;
                if (!ParseFileInteger(value, v) || v < 1)
                    return Report(Translated("TLoader", "Неверное значение DWEIGHT"));
                // Takes the old weight out of the part's total before adding the new one, so going
                // from 1 to 5 raises it by 4. This also holds when DWEIGHT appears twice on a
                // line, where the last value stands.
                chromosome.TotalDWeight -= link.DWeight;
                link.DWeight = v;
                chromosome.TotalDWeight += link.DWeight;
            } else if (key == "PART") {
                // "A|B" queues two references for the same connection. Repeated names, and further
                // PART keys on the line, add to the list rather than replace it.
                SplitFields(value, '|', names_);
                for (std::string_view name : names_)
                    pending_.push_back(TPending{line_, std::int32_t(task_->ChromosomeCount() - 1),
                                                std::int32_t(chromosome.ConnectionCount() - 1),
                                                std::string(name)});
            } else if (key == "ANGLE") {
                std::int32_t v = 0;
                // An angle that is no integer reads as -666, the format's mark for "no angle",
                // so a file that writes ANGLE=-666 itself is refused the same way.
                if (!ParseFileInteger(value, v)) v = -666;
                if (v == -666) return Report(Translated("TLoader", "Недопустимое значение угла"));
                // Stored as written: values such as 370 or -90 are not brought into a range here.
                link.Angle = v;
            } else {
                return Report(Filled(Translated("TLoader", "Неизвестный ключ \"%1\""), {key}));
            }
        }
    }

    // Runs after all lines are read, when every declared name has its index. References are taken
    // in file order, which is also the order of each connection's Targets. A part may name itself.
    void Resolve() {
        for (const TPending& ref : pending_) {
            if (failed_) return;
            // At this point lineText_ still holds the last line read, not the CHILD line at fault,
            // so the error carries only that line's number.
            lineText_.clear();
            line_ = ref.Line;
            auto it = nameIndex_.find(ref.Name);
            if (it == nameIndex_.end())
                return Report(
                    Filled(Translated("TLoader", "Имя \"%1\" не использовано"), {ref.Name}));
            task_->GetChromosome(std::size_t(ref.Chromosome))
                .GetConnection(std::size_t(ref.Link))
                .Targets.push_back(&task_->GetChromosome(std::size_t(it->second)));
        }
    }

    // Only a reference: the host must outlive the loader.
    const TLoaderHost& host_;
    std::unique_ptr<TTask> task_;
    bool failed_ = false;
    bool inBlock_ = false;
    std::int64_t line_ = 0;
    std::string lineText_;
    std::unordered_map<std::string, std::int32_t> nameIndex_; // the name list, by name
    std::vector<TPending> pending_;
    // Views into the normalised line that Run holds for one iteration; nothing may keep them
    // beyond it.
    std::vector<std::string_view> fields_, names_;
};

} // namespace

// An error without a line, such as an unreadable file, gets a general heading; the others give
// line number, message and quoted line, separated by `lineBreak`.
std::string TLoadError::Text(std::string_view lineBreak) const {
    if (!HasLine)
        return Translated("TLoader", "Ошибка при чтении файла.") + std::string(lineBreak) + Message;
    std::string text = Filled(Translated("TLoader", "Стр.%1"), {std::to_string(Line)});
    text += lineBreak;
    text += Message;
    text += lineBreak;
    text += LineText;
    return text;
}

// "child part = a | b" becomes "child,part,,,a,|,b", then "child,part,a,|,b", then
// "CHILD,PART,A|B". Commas are collapsed first so that at most one is left on either side of a
// bar. Text starting with ";" is returned early, without the change of case.
std::string NormaliseLine(std::string_view trimmed) {
    std::string s;
    s.reserve(trimmed.size() + 8);
    for (char ch : trimmed) {
        // The added blank lets "PART a{" split like "PART a {"; a doubled separator disappears
        // below.
        if (ch == '{') {
            s += " {";
        } else {
            s += ch;
        }
    }
    for (char& ch : s)
        if (ch == '=' || ch == ' ') ch = ',';
    ReplaceUntilStable(s, ",,", ",");
    ReplaceUntilStable(s, ",|", "|");
    ReplaceUntilStable(s, "|,", "|");
    if (s.empty() || s.front() == ';') return s;
    return UpperCase(s);
}

// Accepts an optional sign, then decimal digits or hexadecimal ones after 0x, x or $. On false
// `value` is left untouched, so callers set their own fallback.
bool ParseFileInteger(std::string_view text, std::int32_t& value) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint32_t magnitude = 0;
    bool hex = false;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'X' || text[1] == 'x')) {
        hex = true, text.remove_prefix(2);
    } else if (!text.empty() && (text[0] == '$' || text[0] == 'X' || text[0] == 'x')) {
        hex = true, text.remove_prefix(1);
    }
    if (text.empty()) return false;
    if (hex) {
        int significant = 0;
        for (char ch : text) {
            int digit;
            if (ch >= '0' && ch <= '9') {
                digit = ch - '0';
            } else if (ch >= 'A' && ch <= 'F') {
                digit = ch - 'A' + 10;
            } else if (ch >= 'a' && ch <= 'f') {
                digit = ch - 'a' + 10;
            } else {
                return false;
            }
            // Leading zeros do not count towards the eight digits that fit 32 bits: $0000000012 is
            // 18, while $123456789 is refused.
            if (significant > 0 || digit != 0) ++significant;
            if (significant > 8) return false;
            magnitude = (magnitude << 4) | std::uint32_t(digit);
        }
        // Hexadecimal covers the full 32-bit pattern, so $FFFFFFFF reads as -1, whereas a decimal
        // 4294967295 is refused.
        value = std::int32_t(negative ? 0u - magnitude : magnitude);
        return true;
    }
    std::int64_t v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        v = v * 10 + (ch - '0');
        // Checked at each digit so that a long number cannot overflow v. The limit is one above
        // the largest positive value because -2147483648 is valid; without the minus sign the
        // range test below refuses it.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return false;
    value = std::int32_t(v);
    return true;
}

TLoaderHost HostWithDefaults(const TSettings& settings) {
    TLoaderHost host;
    host.DefActiveColor = settings.DefActiveColor;
    host.DefThresholdEnergy = settings.DefThresholdEnergy;
    return host;
}

TLoadError ReadFailure(const std::string& path, int err) {
    return TLoadError{false, 0,
                      Filled(Translated("TLoader", "Не удалось прочитать файл \"%1\": %2."),
                             {path, SystemReason(err)}),
                      ""};
}

std::unique_ptr<TTask> ParseChromosomeText(std::string_view text, const TLoaderHost& host,
                                           TRandom& random) {
    return TLoader(host, random).Run(text);
}

std::unique_ptr<TTask> LoadChromosomeFile(const std::string& path, const TLoaderHost& host,
                                          TRandom& random) {
    return LoadChromosomeFile(path, host, random, nullptr);
}

std::unique_ptr<TTask> LoadChromosomeFile(const std::string& path, const TLoaderHost& host,
                                          TRandom& random, std::string* decoded) {
    std::string bytes;
    if (int err = ReadWholeFile(path, bytes)) {
        if (host.ReportError) host.ReportError(ReadFailure(path, err));
        return nullptr;
    }
    // A NUL ends the text before it is decoded, so the UTF-8 test sees only what is read.
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    std::string text = DecodeText(bytes);
    auto task = ParseChromosomeText(text, host, random);
    // Handed over even when parsing failed, so the caller has the text the error refers to. After
    // a read failure it is left as it was.
    if (decoded) *decoded = std::move(text);
    return task;
}

} // namespace growsim
