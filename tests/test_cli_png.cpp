#include "ChromosomeFile.h"
#include "SceneRenderer.h"
#include "cli_runner.h"

#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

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

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
