#pragma once
// The shipped scene files loaded as the game loads them: the real registry and systems
// (game::installGame, headless) over a temporary data directory, stepped on the manual clock,
// with a fake wall clock and fake reachability (online). Ads are off unless a test suite sets
// `withAds` before SetUp.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/clock.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/bootstrap.h"
#include "game/flow/progress/save_data.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace game::test {

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dataDir = grit::test::folderForThisTest("gritline_scenes_");
        SaveData::Instance.reset();
        GameSetup setup;
        setup.dataDir = dataDir.string();
        setup.headless = true;
        setup.noAds = !withAds;
        installGame(engine, setup);
        engine.provide<grit::WallClock>(clock);
        engine.provide<grit::ReachabilitySource>(reach);
    }
    void TearDown() override {
        SaveData::Instance.reset();
        std::filesystem::remove_all(dataDir);
    }

    /// Loads a shipped scene; the load must log no error.
    void load(const std::string& scene) {
        log.clear();
        ASSERT_TRUE(engine.loadNow(scene)) << scene << ": " << errors();
        ASSERT_EQ(errors(), "") << scene;
    }
    std::string errors() const {
        std::string all;
        for (const auto& e : log.entries())
            if (e.level == grit::LogLevel::Error) all += e.text + "\n";
        return all;
    }
    void frames(int n) { grit::test::stepFrames(engine, n); }
    void seconds(double s) { grit::test::stepSeconds(engine, s); }

    /// Object by path from the scene roots ("Root/Child/..."), inactive ones included.
    grit::SceneObject* at(const std::string& path) const {
        const size_t slash = path.find('/');
        const std::string root = path.substr(0, slash);
        for (const auto& o : engine.objects())
            if (!o->parent() && o->name() == root && !o->destroyPending())
                return slash == std::string::npos ? o.get() : o->findChild(path.substr(slash + 1));
        return nullptr;
    }
    grit::SceneObject& need(const std::string& path) const {
        grit::SceneObject* o = at(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }

    /// Taps the middle of a widget through the UI's pointer input, as a finger would: the tap
    /// reaches the button only when nothing drawn over it takes the touch.
    void tap(const std::string& path) {
        frames(1);  // lay out what the last step switched on
        auto* rect = need(path).getComponent<grit::RectTransform>();
        ASSERT_TRUE(rect) << path;
        const grit::Vec2 p = rect->screenRect().center();
        auto* ui = engine.system<grit::UiSystem>();
        ui->pushPointer({0, p, grit::PointerPhase::Down});
        frames(1);
        ui->pushPointer({0, p, grit::PointerPhase::Up});
        frames(2);  // the click, then the first frame of what it switched on
    }

    template <class T>
    std::vector<T*> all() const {
        std::vector<T*> out;
        engine.findAll(out, true);
        return out;
    }

    grit::LogCapture log;
    grit::Engine engine;
    std::filesystem::path dataDir;
    bool withAds = false;
    std::shared_ptr<grit::FakeWallClock> clock = std::make_shared<grit::FakeWallClock>();
    std::shared_ptr<grit::FakeReachability> reach = std::make_shared<grit::FakeReachability>();
};

}  // namespace game::test
