#include "cli_runner.h"
#include "model/ChromosomeFile.h"
#include "render/SceneRenderer.h"

#include <QImage>
#include <QSvgRenderer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

using namespace growsim;
using namespace growsim::testing;

TEST(CliPngTest, ThePictureIsTheRenderersOwn) {
    const std::string file = WriteTemp("png.chr", "PART Root {\nTHRESHOLD 9\nCOLOR 10 20 200\n"
                                                  "CHILD PART=Root ANGLE=20\nCHILD PART=Tip\n}\n"
                                                  "PART Tip {\nTHRESHOLD 15\n}\n");
    const std::string png = WriteTemp("out.png", "");
    CliResult r = RunCli("run '" + file + "' --cycles 60 --png '" + png +
                         "' --size 321x203 --scale 2.5 --wire --directions");
    ASSERT_EQ(r.status, 0) << r.err;
    QImage written(QString::fromStdString(png));
    ASSERT_FALSE(written.isNull());

    // Declared before the task, which it therefore outlives.
    TRandom random; // a fresh process's generator, as the runner's
    TLoaderHost host;
    auto task = ParseChromosomeText(
        "PART Root {\nTHRESHOLD 9\nCOLOR 10 20 200\nCHILD PART=Root ANGLE=20\nCHILD PART=Tip\n}\n"
        "PART Tip {\nTHRESHOLD 15\n}\n",
        host, random);
    ASSERT_TRUE(task);
    task->Seed(0);
    // The loop must stop exactly where the runner does. The command gives neither a body limit nor
    // an energy, so 100 bodies and 20 per cycle have to agree with the runner's defaults; a change
    // there must be repeated here.
    for (int i = 0; i < 60 && task->HasActive() && task->BodyCount() < 100; ++i)
        task->Step(20);
    TView view;
    view.Width = 321, view.Height = 203, view.Scale = 2.5;
    TDrawSettings draw;
    draw.UseWire = draw.ShowDirection = true;
    const QImage expected = RenderScene(*task, view, draw, MakeBackTile());
    // QImage equality also compares the pixel format, and a PNG may load in another one than the
    // renderer draws in, hence the conversion first.
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), expected);
}

TEST(CliPngTest, FramesEndWithTheFinalPicture) {
    const std::string file =
        WriteTemp("frames.chr", "PART Root {\nTHRESHOLD 9\nCHILD PART=Root ANGLE=20\n"
                                "CHILD PART=Root ANGLE=-20\n}\n");
    const auto base =
        std::filesystem::temp_directory_path() / ("growsim-frames-" + std::to_string(::getpid()));
    // The test later lists the folder and expects an exact set of names, so a frame left by an
    // earlier process with the same id would break it.
    std::filesystem::remove_all(base);
    const auto dir = base / "new" / "folder"; // made by the runner, parents too
    const std::string png = WriteTemp("last.png", "");
    const std::string common = "run '" + file + "' --cycles 25 --size 160x120 --fit --max-bodies 0";
    CliResult r = RunCli(common + " --every 10 --frames '" + dir.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // The start, cycles 10 and 20, and the last cycle, 25.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000000.png", "frame-000001.png",
                                               "frame-000002.png", "frame-000003.png"}));
    // A second, separate run without frames draws only the end state; its match with the last
    // frame shows that writing frames on the way changes nothing.
    ASSERT_EQ(RunCli(common + " --png '" + png + "'").status, 0);
    EXPECT_EQ(QImage(QString::fromStdString((dir / "frame-000003.png").string())),
              QImage(QString::fromStdString(png)));
    // Guards against a false pass in which each frame shows the same state: the start must differ
    // from the end.
    EXPECT_NE(QImage(QString::fromStdString((dir / "frame-000000.png").string())),
              QImage(QString::fromStdString(png)));
    std::filesystem::remove_all(base);
}

// A frames folder that cannot be: refused before any cycle runs, nothing written.
TEST(CliPngTest, FramesIntoWhatIsNoFolderAreRefused) {
    const std::string file = WriteTemp("frames-bad.chr", "PART Root {\nTHRESHOLD 9\n}\n");
    const std::string plain = WriteTemp("frames-plain.txt", "keep");
    const std::string png = WriteTemp("frames-bad.png", "");
    // WriteTemp creates the file, so it is removed again; otherwise the check below that no
    // picture was written could not hold.
    std::filesystem::remove(png);
    // A path taken by a plain file, a path below a plain file, and no path. Each has its own
    // wording, matched as a part of the message.
    const struct {
        std::string dir, says;
    } cases[] = {
        {plain, "is not a folder"},
        {plain + "/sub", "cannot create"},
        {"", "empty path"},
    };
    for (const auto& c : cases) {
        CliResult r = RunCli("run '" + file + "' --png '" + png + "' --frames '" + c.dir + "'");
        EXPECT_EQ(r.status, 2) << c.dir;
        EXPECT_NE(r.err.find("--frames: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.dir << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(png)) << c.dir;
    }
    // The plain file was named as the folder in one case and as its parent in another; neither
    // attempt may touch its content.
    EXPECT_EQ(ReadAll(plain), "keep");
}

// One view for a whole movie: every frame in the view that fits the last, which is the final
// picture of --fit; --fit each fits every frame to its own state. Neither changes the run.
TEST(CliPngTest, AMovieIsDrawnInTheViewOfItsLastFrame) {
    const std::string file =
        WriteTemp("movie.chr", "PART Root {\nTHRESHOLD 9\nCHILD PART=Root ANGLE=20\n"
                               "CHILD PART=Root ANGLE=-20\n}\n");
    const auto base =
        std::filesystem::temp_directory_path() / ("growsim-movie-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    // A bare --fit before the file does not take the file for its word.
    const std::string fit = "run --fit '" + file + "' --cycles 60 --size 160x120 --max-bodies 0";
    // Has no --fit, so that the run with "--fit each" can add its own.
    const std::string common = "run '" + file + "' --cycles 60 --size 160x120 --max-bodies 0";
    // Frames are numbered by order of writing, not by cycle: with 60 cycles and one frame every
    // 30, numbers 0, 1 and 2 show cycles 0, 30 and 60. A file that is missing loads as a null
    // image.
    const auto frame = [&](const std::string& dir, int i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", i);
        return QImage(QString::fromStdString((base / dir / name).string()));
    };
    CliResult once = RunCli(fit + " --every 30 --frames '" + (base / "once").string() +
                            "' --dump '" + (base / "once.json").string() + "'");
    ASSERT_EQ(once.status, 0) << once.err;
    CliResult each = RunCli(common + " --every 30 --frames '" + (base / "each").string() +
                            "' --fit each --dump '" + (base / "each.json").string() + "'");
    ASSERT_EQ(each.status, 0) << each.err;
    const std::string png = (base / "last.png").string();
    CliResult plain =
        RunCli(fit + " --png '" + png + "' --dump '" + (base / "plain.json").string() + "'");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(once.out, plain.out);
    // The dumps hold the full end state, so equal bytes show that neither way of fitting disturbs
    // the simulation.
    EXPECT_EQ(ReadAll(base / "once.json"), ReadAll(base / "plain.json"));
    EXPECT_EQ(ReadAll(base / "each.json"), ReadAll(base / "plain.json"));

    const QImage last(QString::fromStdString(png));
    EXPECT_EQ(frame("once", 2), last);
    // Fitting each frame to its own state gives the last frame the same view as fitting the whole
    // movie to the last, so the two modes agree here and differ only earlier.
    EXPECT_EQ(frame("each", 2), last);
    // The seed: small in the last frame's view, filling its own.
    const QImage seedOnce = frame("once", 0), seedEach = frame("each", 0);
    // A null image has no pixels and would count as 0, letting the comparison below pass without a
    // picture.
    ASSERT_FALSE(seedOnce.isNull());
    const auto coloured = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Grey has equal channels and fails the margin of 40. The default body colour, 0,
                // 128, 0, passes it with 128 > 40.
                n += c.green() > c.red() + 40; // the body's green, not the grey checkerboard
            }
        return n;
    };
    // The seed fitted to its own frame must cover more than four times the pixels it has in the
    // shared view.
    EXPECT_LT(coloured(seedOnce) * 4, coloured(seedEach));
    std::filesystem::remove_all(base);
}

// The plot of the counts: a PNG at --size, or an SVG, both of the same chart.
TEST(CliPngTest, ThePlotIsAPictureOfTheSeries) {
    const std::string file =
        WriteTemp("plot.chr", "PART Root {\nTHRESHOLD 9\nCHILD PART=Root ANGLE=20\n"
                              "CHILD PART=Leaf\n}\nPART Leaf {\nTHRESHOLD 30\nCOLOR 200 0 0\n}\n");
    const std::string png = WriteTemp("plot.png", ""), svg = WriteTemp("plot.svg", "");
    CliResult r = RunCli("run '" + file + "' --cycles 200 --max-bodies 0 --size 500x300 --plot '" +
                         png + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, ""); // no note of Qt's about the missing display
    const QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.size(), QSize(500, 300));
    // The leaves' curve in their own red.
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Leaf's 200, 0, 0 lies well inside these bounds, which leave room for slight blending
            // but shut out grey and white pixels.
            red += c.red() > 150 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_GT(red, 20);
    // The same option writes the other format, chosen by the file's extension; no --size is given
    // this time.
    ASSERT_EQ(RunCli("run '" + file + "' --cycles 200 --max-bodies 0 --plot '" + svg + "'").status,
              0);
    const std::string text = ReadAll(svg);
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("LEAF"), std::string::npos); // the legend names the chromosome
    // Finding the tag and the name in the text does not prove a well-formed document, so Qt's own
    // SVG reader has to accept it as well.
    QSvgRenderer renderer(QString::fromStdString(svg));
    EXPECT_TRUE(renderer.isValid());
}

// The contact sheet fits each run's picture to its cell, or shows them all at one scale when the
// plan asks: a young colony then takes less of its cell than an old one, by the ratio of the
// pictures' scales, which each run's record keeps.
TEST(CliPngTest, TheContactSheetShowsSizesAtOneScaleWhenAsked) {
    // A folder of this process's own: sweeps of other test runs may go on beside it.
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("growsim-sheet-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    const std::string chr = (base / "sheet.chr").string();
    std::filesystem::copy_file(std::filesystem::path(GROWSIM_SOURCE_DIR) / "examples" / "plant.chr",
                               chr, std::filesystem::copy_options::overwrite_existing);
    const std::string plan = R"({"files": [")" + chr + R"("], "cycles": [40, 400],
        "max_bodies": [0], "outputs": ["png"], "size": "120x90", "fit": true)";
    // The width of what is drawn in a cell's 240x180 box: its columns that are not all the
    // sheet's white, as a share of the box's.
    auto covered = [](const QImage& sheet, int cell) {
        const int x0 = 6 + cell * 246, y0 = 18 + 6;
        int first = 240, last = -1;
        for (int x = 0; x < 240; ++x)
            for (int y = y0; y < y0 + 180; ++y)
                if (sheet.pixel(x0 + x, y) != qRgb(255, 255, 255)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return last < first ? 0.0 : double(last - first + 1) / 240.0;
    };
    std::map<std::string, QImage> sheets;
    double scales[2] = {0, 0};
    for (const char* scale : {"each", "common"}) {
        const std::filesystem::path out = base / (std::string("sheet-") + scale);
        std::filesystem::remove_all(out);
        const std::string file = (base / (std::string(scale) + ".json")).string();
        std::ofstream(file) << plan + ", \"contact_scale\": \"" + scale + "\"}";
        CliResult r = RunCli("sweep '" + file + "' --out '" + out.string() + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        sheets[scale] = QImage(QString::fromStdString((out / "contact.png").string()));
        ASSERT_FALSE(sheets[scale].isNull());
        for (int run = 0; run < 2; ++run) {
            const auto record = nlohmann::json::parse(
                ReadAll(out / "runs" / (run == 0 ? "000000" : "000001") / "run.json"));
            scales[run] = record.at("picture_scale").get<double>();
        }
        std::filesystem::remove(file);
    }
    ASSERT_GT(scales[0], 2.0 * scales[1]); // the young colony drawn larger
    EXPECT_GT(covered(sheets["each"], 0), 0.99);
    EXPECT_GT(covered(sheets["each"], 1), 0.99);
    EXPECT_GT(covered(sheets["common"], 1), 0.99);
    const double ratio = scales[1] / scales[0];
    EXPECT_NEAR(covered(sheets["common"], 0), ratio, 0.02);
    std::filesystem::remove_all(base);
}
