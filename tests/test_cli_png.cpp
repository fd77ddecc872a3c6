#include "cli_runner.h"
#include "model/ChromosomeFile.h"
#include "render/SceneRenderer.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

    TRandom random; // a fresh process's generator, as the runner's
    TLoaderHost host;
    auto task = ParseChromosomeText(
        "PART Root {\nTHRESHOLD 9\nCOLOR 10 20 200\nCHILD PART=Root ANGLE=20\nCHILD PART=Tip\n}\n"
        "PART Tip {\nTHRESHOLD 15\n}\n",
        host, random);
    ASSERT_TRUE(task);
    task->Seed(0);
    for (int i = 0; i < 60 && task->HasActive() && task->BodyCount() < 100; ++i)
        task->Step(20);
    TView view;
    view.Width = 321, view.Height = 203, view.Scale = 2.5;
    TDrawSettings draw;
    draw.UseWire = draw.ShowDirection = true;
    const QImage expected = RenderScene(*task, view, draw, MakeBackTile());
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), expected);
}

TEST(CliPngTest, FramesEndWithTheFinalPicture) {
    const std::string file =
        WriteTemp("frames.chr", "PART Root {\nTHRESHOLD 9\nCHILD PART=Root ANGLE=20\n"
                                "CHILD PART=Root ANGLE=-20\n}\n");
    const auto dir =
        std::filesystem::temp_directory_path() / ("growsim-frames-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    const std::string png = WriteTemp("last.png", "");
    const std::string common = "run '" + file + "' --cycles 25 --size 160x120 --fit --max-bodies 0";
    CliResult r = RunCli(common + " --every 10 --frames '" + dir.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // The start, cycles 10 and 20, and the last cycle, 25.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000000.png", "frame-000001.png",
                                               "frame-000002.png", "frame-000003.png"}));
    ASSERT_EQ(RunCli(common + " --png '" + png + "'").status, 0);
    EXPECT_EQ(QImage(QString::fromStdString((dir / "frame-000003.png").string())),
              QImage(QString::fromStdString(png)));
    EXPECT_NE(QImage(QString::fromStdString((dir / "frame-000000.png").string())),
              QImage(QString::fromStdString(png)));
    std::filesystem::remove_all(dir);
}
