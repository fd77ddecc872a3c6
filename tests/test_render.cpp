#include "colony.h"
#include "model_builders.h"
#include "render/SceneRenderer.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <set>

using namespace growsim;
using namespace growsim::testing;

namespace {

QRgb Rgb(int r, int g, int b) {
    return qRgb(r, g, b);
}

struct Scene {
    TTask task;
    TChromosome& kind;
    Scene() : kind(AddChromosome(task, 20)) {}
};

// A green triangle whose ring entries 0, 1, 2 lie at (60, 80), (100, 40) and (100, 120) on a
// screen of 200 by 160, and the settings that draw it as wire.
struct WireTriangle : Scene {
    TDrawSettings wire;
    WireTriangle() {
        kind.Color = MakeRGB(0, 128, 0);
        task.AddBody(MakeBody(task, &kind, 0, 0, {{-40, 0}, {0, -40}, {0, 40}}));
        wire.UseWire = true;
    }
};

TView ViewOf(int w, int h) {
    TView v;
    v.Width = w, v.Height = h;
    return v;
}

} // namespace

TEST(RenderTest, TheTileAndTheTiledBackground) {
    const QImage tile = MakeBackTile();
    ASSERT_EQ(tile.size(), QSize(80, 80));
    EXPECT_EQ(tile.pixel(0, 0), Rgb(255, 255, 255));
    EXPECT_EQ(tile.pixel(10, 0), Rgb(235, 235, 235));
    EXPECT_EQ(tile.pixel(9, 10), Rgb(235, 235, 235));
    EXPECT_EQ(tile.pixel(19, 19), Rgb(255, 255, 255));
    EXPECT_EQ(tile.pixel(79, 79), Rgb(255, 255, 255));
    EXPECT_EQ(tile.pixel(79, 0), Rgb(235, 235, 235));

    TTask empty;
    for (int offset : {0, 37}) {
        TView view = ViewOf(160, 80);
        view.OffsetX = offset, view.OffsetY = -offset; // panning leaves the background
        const QImage image = RenderScene(empty, view, {}, tile);
        ASSERT_EQ(image.size(), QSize(160, 80));
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 160; ++x)
                ASSERT_EQ(image.pixel(x, y), tile.pixel(x % 80, y % 80));
    }
    // 3 x 2 tiles, cut at the edges.
    const QImage odd = RenderScene(empty, ViewOf(170, 95), {}, tile);
    EXPECT_EQ(odd.pixel(165, 90), tile.pixel(5, 10));
}

TEST(RenderTest, TheSeedIsCentredWithRipenessColours) {
    Scene s;
    s.kind.Color = MakeRGB(0, 128, 0);
    TBody& seed = s.task.Seed(0);
    seed.Energy = 10; // half the threshold
    const QImage image = RenderScene(s.task, ViewOf(201, 161), {}, MakeBackTile());
    EXPECT_EQ(image.pixel(100, 80), Rgb(64, 128, 64));
    // Point 0 lies straight below the centre at distance 20: on the outline.
    EXPECT_EQ(image.pixel(100, 100), Rgb(32, 64, 32));
    EXPECT_EQ(image.pixel(80, 80), Rgb(32, 64, 32)); // point 9 at (-20, -0.0069)
    EXPECT_NE(image.pixel(100, 102), Rgb(32, 64, 32));
    // Symmetric about the centre: the filled run of row 80 reaches as far left as right.
    // (Searches stop at the picture's edge, so a wrong outline shade fails instead of hanging.)
    int left = 100, right = 100;
    while (left > 1 && image.pixel(left - 1, 80) != Rgb(32, 64, 32))
        --left;
    while (right < 199 && image.pixel(right + 1, 80) != Rgb(32, 64, 32))
        ++right;
    EXPECT_EQ(left, 81);
    EXPECT_EQ(right, 119);

    seed.Energy = 25; // past the threshold: the inactive colour
    const QImage ripe = RenderScene(s.task, ViewOf(201, 161), {}, MakeBackTile());
    EXPECT_EQ(ripe.pixel(100, 80), Rgb(128, 128, 128));
}

TEST(RenderTest, WireCirclesOfRadiiOneTwoAndThree) {
    // Each circle is looked at on the side where no edge of the outline runs: left, up, down.
    WireTriangle s;
    const QImage image = RenderScene(s.task, ViewOf(200, 160), s.wire, MakeBackTile());
    const QRgb fill = Rgb(0, 128, 0), outline = Rgb(0, 64, 0);
    struct Case {
        int x, y, dx, dy, r;
    };
    for (const Case& c :
         {Case{60, 80, -1, 0, 1}, Case{100, 40, 0, -1, 2}, Case{100, 120, 0, 1, 3}}) {
        auto at = [&](int d) { return image.pixel(c.x + d * c.dx, c.y + d * c.dy); };
        EXPECT_EQ(at(c.r), outline) << "radius " << c.r;
        EXPECT_NE(at(c.r + 1), outline) << "radius " << c.r;
        EXPECT_NE(at(c.r + 1), fill) << "radius " << c.r;
        if (c.r >= 2) {
            EXPECT_EQ(at(c.r - 1), fill) << "radius " << c.r;
        }
    }
}

// A wire outline is closed: its last edge runs back to the first point, on the picture written
// pixel by pixel and through a painter, at whole pixels and between them.
TEST(RenderTest, AWireOutlineRunsBackToItsFirstPoint) {
    WireTriangle s; // (60, 80) -> (100, 40) -> (100, 120) -> back to (60, 80)
    const TDrawSettings& wire = s.wire;
    const QImage tile = MakeBackTile();
    const QRgb outline = Rgb(0, 64, 0);
    const QImage written = RenderScene(s.task, ViewOf(200, 160), wire, tile);
    for (bool between : {false, true}) {
        TView view = ViewOf(200, 160);
        view.Exact = between;
        QImage painted(200, 160, QImage::Format_RGB32);
        QPainter painter(&painted);
        DrawScene(painter, s.task, view, wire, tile);
        painter.end();
        for (const QImage* image : {&written, static_cast<const QImage*>(&painted)}) {
            EXPECT_EQ(image->pixel(80, 100), outline) << between; // the last edge's middle
            EXPECT_EQ(image->pixel(80, 60), outline) << between;  // the first edge's
        }
    }
}

TEST(RenderTest, WireCirclesOnlyOnActiveBodies) {
    Scene s;
    s.kind.Color = MakeRGB(128, 128, 128); // the inactive colour: only the circles differ
    s.task.Seed(0);
    TDrawSettings wire;
    wire.UseWire = true;
    const QImage tile = MakeBackTile();
    const QImage active = RenderScene(s.task, ViewOf(200, 160), wire, tile);
    s.task.GetBody(0).Chromosome = nullptr;
    const QImage inactive = RenderScene(s.task, ViewOf(200, 160), wire, tile);
    // The centre stays unfilled in wire mode.
    EXPECT_EQ(active.pixel(100, 80), tile.pixel(100 % 80, 80 % 80));
    const TBody& body = s.task.GetBody(0);
    int differing = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 200; ++x) {
            if (active.pixel(x, y) == inactive.pixel(x, y)) continue;
            ++differing;
            bool nearStart = false; // within reach of ring entries 0, 1, 2
            TPointRef p = 0;
            for (int k = 0; k < 3; ++k) {
                const TBodyPoint& pt = body.Points[std::size_t(p)];
                double dx = x - (100 + std::round(pt.X)), dy = y - (80 + std::round(pt.Y));
                nearStart = nearStart || dx * dx + dy * dy <= 4.5 * 4.5;
                p = pt.Next;
            }
            EXPECT_TRUE(nearStart) << x << "," << y;
        }
    EXPECT_GT(differing, 8);
}

TEST(RenderTest, DirectionMarks) {
    Scene s;
    s.kind.Color = MakeRGB(0, 0, 200);
    TBody& seed = s.task.Seed(0);
    TDrawSettings on;
    on.ShowDirection = true;
    const QImage tile = MakeBackTile();
    // No direction: no mark.
    EXPECT_EQ(RenderScene(s.task, ViewOf(400, 200), on, tile),
              RenderScene(s.task, ViewOf(400, 200), {}, tile));
    seed.DirX = 1, seed.DirY = 0;
    const QImage image = RenderScene(s.task, ViewOf(400, 200), on, tile);
    // The solid line runs from the centre (200, 100) to (300, 100), drawn over the fill; the
    // dotted line that starts at its end covers its last few pixels.
    for (int x = 221; x <= 290; ++x)
        ASSERT_EQ(image.pixel(x, 100), Rgb(255, 0, 0)) << x;
    // The dotted line from (300, 100) to point 0 at (200, 120): red dots, fill-coloured gaps.
    std::set<QRgb> colours;
    for (int k = 1; k < 20; ++k)
        colours.insert(image.pixel(300 - 5 * k, 100 + k));
    EXPECT_EQ(colours, (std::set<QRgb>{Rgb(255, 0, 0), Rgb(0, 0, 200)}));
    // An inactive body keeps its mark; the gaps take its inactive fill.
    seed.Chromosome = nullptr;
    const QImage inactive = RenderScene(s.task, ViewOf(400, 200), on, tile);
    for (int x = 221; x <= 290; ++x)
        ASSERT_EQ(inactive.pixel(x, 100), Rgb(255, 0, 0)) << x;
    colours.clear();
    for (int k = 1; k < 20; ++k)
        colours.insert(inactive.pixel(300 - 5 * k, 100 + k));
    EXPECT_EQ(colours, (std::set<QRgb>{Rgb(255, 0, 0), Rgb(128, 128, 128)}));
}

TEST(RenderTest, ZoomTextAndSteps) {
    TView v = ViewOf(100, 100);
    EXPECT_EQ(ZoomText(v.Scale), "100.0%");
    v.ZoomIn();
    EXPECT_EQ(ZoomText(v.Scale), "120.0%");
    v.ZoomOut();
    EXPECT_EQ(v.Scale, 1.0);
    v.ZoomOut();
    EXPECT_EQ(ZoomText(v.Scale), "83.3%");
    v = ViewOf(100, 100);
    v.ZoomIn(), v.ZoomIn();
    EXPECT_EQ(ZoomText(v.Scale), "144.0%");
    v.ZoomIn();
    EXPECT_EQ(ZoomText(v.Scale), "172.8%");
    v.ZoomIn();
    EXPECT_EQ(ZoomText(v.Scale), "207.4%");
    v = ViewOf(100, 100);
    v.OffsetX = 101;
    v.ZoomIn();
    EXPECT_EQ(v.OffsetX, 121);
}

TEST(RenderTest, ZoomingFarInKeepsWorkingAndZoomingBackRestores) {
    Scene s;
    s.task.Seed(0);
    TView v = ViewOf(120, 90);
    v.OffsetX = 7;
    const QImage tile = MakeBackTile();
    const QImage before = RenderScene(s.task, v, {}, tile);
    int steps = 0;
    for (; steps < 5000; ++steps) {
        v.ZoomIn();
        if (steps % 250 == 0) {
            RenderScene(s.task, v, {}, tile); // no crash, no overflow
            TDrawSettings wire;
            wire.UseWire = wire.ShowDirection = true;
            RenderScene(s.task, v, wire, tile);
        }
    }
    EXPECT_TRUE(std::isfinite(v.Scale));
    // Far in, the view centre lies inside the body: the fill covers the whole picture.
    TView close = ViewOf(120, 90);
    for (int i = 0; i < 150; ++i)
        close.ZoomIn();
    const QImage inside = RenderScene(s.task, close, {}, tile);
    EXPECT_EQ(inside.pixel(0, 0), inside.pixel(119, 89));
    EXPECT_EQ(inside.pixel(60, 45), qRgb(0, 128, 0));
    for (int i = 0; i < 5000; ++i)
        v.ZoomOut();
    for (int i = 0; i < 100000 && v.Scale < 0.99; ++i)
        v.ZoomIn();
    for (int i = 0; i < 100000 && v.Scale > 1.01; ++i)
        v.ZoomOut();
    EXPECT_NEAR(v.Scale, 1.0, 1e-9);
}

TEST(RenderTest, TheViewRoundsHalvesToTheEvenNeighbour) {
    // Columns and rows from the view's origin at scale 1, and at scale 0.5.
    struct Case {
        double scale, world;
        double offset; // from the origin
    };
    const Case cases[] = {
        {1, 2.5, 2}, {1, -3.5, -4}, {1, 0.5, 0}, {1, 1.5, 2}, {1, -0.5, 0},
        {1, 2.4, 2}, {1, 2.6, 3},   {0.5, 5, 2}, {0.5, 7, 4}, {0.5, -5, -2},
    };
    for (const Case& c : cases) {
        TView v = ViewOf(200, 100);
        v.Scale = c.scale;
        EXPECT_EQ(v.ScreenX(c.world), v.OriginX() + c.offset) << c.scale << " x " << c.world;
        EXPECT_EQ(v.ScreenY(c.world), v.OriginY() + c.offset) << c.scale << " y " << c.world;
    }
    TView v = ViewOf(200, 100);
    EXPECT_EQ(v.OriginX(), 100);
    EXPECT_EQ(v.OriginY(), 50);
}

TEST(RenderTest, FitViewHoldsTheWholeColony) {
    Scene s;
    s.task.Seed(0);
    s.task.AddBody(MakeBody(s.task, nullptr, 300, -40, {{300, -80}, {340, -40}, {300, 0}}));
    TView v = FitView(s.task, 400, 300, 10);
    for (const auto& b : s.task.Bodies)
        for (const TBodyPoint& p : b->Points) {
            EXPECT_GE(v.ScreenX(p.X), 9);
            EXPECT_LE(v.ScreenX(p.X), 391);
            EXPECT_GE(v.ScreenY(p.Y), 9);
            EXPECT_LE(v.ScreenY(p.Y), 291);
        }
}

TEST(RenderTest, EachPixelShowsTheLastBodyDrawnOverIt) {
    // The whole picture against bodies drawn one at a time and laid over each other in list
    // order, on a background of a colour no body has.
    TTask task;
    TChromosome& trunk = AddChromosome(task, 20);
    TChromosome& leaf = AddChromosome(task, 15);
    trunk.Color = MakeRGB(0, 128, 0), leaf.Color = MakeRGB(200, 160, 20);
    AddLink(trunk, {&trunk}, 2, 30);
    AddLink(trunk, {&leaf}, 1);
    AddLink(trunk, {&trunk}, 2, -30);
    task.Seed(0);
    while (task.BodyCount() < 60 && task.HasActive())
        task.Step(20.0 * double(task.BodyCount()));
    QImage magenta(80, 80, QImage::Format_RGB32);
    magenta.fill(qRgb(255, 0, 255));
    for (bool wire : {false, true}) {
        TDrawSettings settings;
        settings.UseWire = wire;
        settings.ShowDirection = true;
        const TView view = FitView(task, 300, 240, 20);
        const QImage whole = RenderScene(task, view, settings, magenta);
        QImage layered(300, 240, QImage::Format_RGB32);
        layered.fill(qRgb(255, 0, 255));
        for (std::size_t i = 0; i < task.BodyCount(); ++i) {
            TTask one;
            one.Bodies.push_back(std::make_unique<TBody>(task.GetBody(i)));
            const QImage alone = RenderScene(one, view, settings, magenta);
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 300; ++x)
                    if (alone.pixel(x, y) != qRgb(255, 0, 255))
                        layered.setPixel(x, y, alone.pixel(x, y));
        }
        EXPECT_EQ(whole, layered) << (wire ? "wire" : "solid");
    }
}

TEST(RenderTest, ThePictureDoesNotDependOnTheNumberOfThreads) {
    const TTask& task = Colony(400);
    const QImage tile = MakeBackTile();
    for (bool wire : {false, true}) {
        TDrawSettings settings;
        settings.UseWire = wire;
        settings.ShowDirection = true;
        const TView view = FitView(task, 333, 517, 5);
        SetRenderThreads(1);
        const QImage one = RenderScene(task, view, settings, tile);
        for (int threads : {2, 3, 8}) {
            SetRenderThreads(threads);
            EXPECT_EQ(RenderScene(task, view, settings, tile), one)
                << threads << (wire ? " wire" : "");
        }
    }
    SetRenderThreads(0);
}
