// Every shader of the renderer also has to build as GLSL ES 3.00 for phones; Mesa gives us an
// ES 3.0 context offscreen to check that here.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/window.h"
#include "engine/render/draw2d.h"
#include "engine/render/render_system.h"

namespace grit::test {
namespace {

TEST(ShaderEsTest, AllProgramsBuildOnAnEs3Context) {
    WindowOptions o;
    o.offscreen = true;
    o.glEs = true;
    o.width = 64;
    o.height = 64;
    std::string error;
    auto window = Window::create(o, error);
    if (!window) GTEST_SKIP() << "no offscreen GL ES here: " << error;
    render::detectGlKind();
    ASSERT_TRUE(render::glIsEs()) << window->glDescription();
    LogCapture log;
    {
        render::RenderSystem rs;
        EXPECT_TRUE(rs.ok());
        render::Draw2D batcher;
        EXPECT_TRUE(batcher.ok());
    }
    EXPECT_FALSE(log.contains(LogLevel::Error, "shader")) << log.texts().front();
    EXPECT_FALSE(log.contains(LogLevel::Error, "program"));
}

TEST(ShaderEsTest, SourcesCarryTheRightVersionLine) {
    EXPECT_EQ(render::shaderSource("void main() {}", false).rfind("#version 330 core\n", 0), 0u);
    const std::string es = render::shaderSource("void main() {}", true);
    EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u);
    EXPECT_NE(es.find("precision highp float;"), std::string::npos);
}

}  // namespace
}  // namespace grit::test
