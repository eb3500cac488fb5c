// The live preview's cost of one picture of the screen at 2x, with a dialog open over the
// window: drawing it, encoding it whole with Cairo's PNG writer (what every frame cost before)
// and with the fast writer, and what one typed key costs: drawing again only what the views
// marked as changed, and encoding only that, as the live preview does.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "dialog/InputDialog.h"
#include "host/PluginBridge.h"
#include "parser/InputDialogParamParser.h"
#include "store/Config.h"
#include "store/Plugin.h"
#include "store/Value.h"
#include "ui/Application.h"
#include "ui/Keyboard.h"
#include "ui/PngEncoder.h"
#include "ui/Renderer.h"
#include "ui/RunLoop.h"
#include "ui/Screen.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

using brelka::Dictionary;
using brelka::Value;

constexpr double kScale = 2;

ui::TextField* firstField(ui::View& view) {
    if (auto* field = dynamic_cast<ui::TextField*>(&view)) return field;
    for (const auto& sub : view.subviews())
        if (auto* found = sub ? firstField(*sub) : nullptr) return found;
    return nullptr;
}

// An iPad screen with a dialog of a few kinds of items shown, its name field being edited.
struct Stage {
    std::shared_ptr<ui::Window> window;
    std::thread caller;
    std::atomic<bool> done{false};
    std::atomic<bool> shown{false};

    Stage() {
        ::setenv("BRELKA_BUNDLE", BENCH_BUNDLE, 0);
        ui::Screen::main().setProfile(ui::ScreenProfile::ipad());
        ui::RunLoop::main().useVirtualClock();
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
        // The blurred backdrop on, the dearest part of a frame to draw.
        brelka::Plugin::setValue(brelka::CFG::dialog_blur, Value(true));
        Dictionary parameters;
        int p = 0;
        const auto add = [&](Value v) { parameters.emplace("param_" + std::to_string(p++), std::move(v)); };
        for (const char* v : {"Please check this delivery.", "OK\rCancel", "text\rName:", ""}) add(Value(std::string(v)));
        add(Value(std::string("checkbox\rSigned")));
        add(Value(false));
        for (const char* v : {"menu\rDepot:", "North\rSouth", "South", "textarea\rNotes:", ""}) add(Value(std::string(v)));
        caller = std::thread([this, parameters] {
            const std::string result = brelka::PluginBridge::openInputDialog(parameters);
            if (!shown) std::fprintf(stderr, "the dialog did not open: %s\n", result.c_str());
            done = true;
        });
        brelka::InputDialog& dialog = *brelka::InputDialogParamParser::_custom_view_controller();
        while (!dialog.isShown() && !done) {
            ui::RunLoop::main().runUntilIdle();
            ui::RunLoop::main().waitForWork(0.001);
        }
        shown = dialog.isShown();
        ui::RunLoop::main().advance(1);
        if (ui::TextField* field = firstField(*window)) field->becomeFirstResponder();
        ui::RunLoop::main().advance(1);
        if (const char* picture = std::getenv("BENCH_FRAME_PICTURE")) ui::Renderer::writePng(*window, picture, kScale);
    }
    ~Stage() {
        brelka::InputDialog& dialog = *brelka::InputDialogParamParser::_custom_view_controller();
        if (dialog.isShown()) dialog.Action(Dictionary{});
        while (!done) {
            ui::RunLoop::main().runUntilIdle();
            ui::RunLoop::main().advance(0.1);
        }
        caller.join();
        ui::RunLoop::main().clear();
        ui::Application::shared().setKeyWindow(nullptr);
    }
};

Stage& stage() {
    static Stage s;
    return s;
}

// Drawing on a canvas kept from frame to frame, as the live preview does.
void BM_FrameDraw(benchmark::State& state) {
    Stage& s = stage();
    ui::Canvas canvas;
    for (auto _ : state) ui::Renderer::renderCanvas(*s.window, kScale, canvas);
}

void BM_FrameDrawAndCairoPng(benchmark::State& state) {
    Stage& s = stage();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = ui::Renderer::renderPng(*s.window, kScale).size();
    state.counters["png_bytes"] = static_cast<double>(bytes);
}

void BM_FrameDrawAndFastPng(benchmark::State& state) {
    Stage& s = stage();
    std::size_t bytes = 0;
    ui::Canvas canvas;
    for (auto _ : state) {
        ui::Renderer::renderCanvas(*s.window, kScale, canvas);
        bytes = ui::PngEncoder::encode(canvas).size();
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}

void BM_FrameEncodeFastPng(benchmark::State& state) {
    Stage& s = stage();
    const ui::Canvas canvas = ui::Renderer::renderCanvas(*s.window, kScale);
    for (auto _ : state) benchmark::DoNotOptimize(ui::PngEncoder::encode(canvas));
}

// One key typed into the field: the damaged rectangles drawn again on the kept picture, and
// encoded.
void BM_TypeOneKey(benchmark::State& state) {
    Stage& s = stage();
    ui::FrameRenderer pictures(*s.window, kScale);
    pictures.update();
    std::size_t bytes = 0, patches = 0, pixels = 0;
    int typed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Different letters, cleared now and then, so that each key changes the picture.
        if (++typed % 10 == 0) {
            for (int i = 0; i < 9; ++i) ui::Keyboard::shared().deleteBackward();
        } else {
            ui::Keyboard::shared().type(std::string(1, static_cast<char>('a' + typed % 10)));
        }
        ui::RunLoop::main().runUntilIdle();
        state.ResumeTiming();
        const std::vector<ui::PixelRect> redrawn = pictures.update();
        bytes = 0;
        pixels = 0;
        for (const ui::PixelRect& r : redrawn) {
            bytes += ui::PngEncoder::encode(pictures.canvas(), r.x, r.y, r.width, r.height).size();
            pixels += static_cast<std::size_t>(r.width) * r.height;
        }
        patches = redrawn.size();
    }
    if (const char* picture = std::getenv("BENCH_FRAME_TYPED")) ui::Renderer::writePng(*s.window, picture, kScale);
    state.counters["patch_bytes"] = static_cast<double>(bytes);
    state.counters["patches"] = static_cast<double>(patches);
    state.counters["pixels"] = static_cast<double>(pixels);
}

}  // namespace

BENCHMARK(BM_FrameDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameDrawAndCairoPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameDrawAndFastPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEncodeFastPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeOneKey)->Unit(benchmark::kMillisecond);
