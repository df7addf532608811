/*
 * Turns argv into an Options value and holds the help text. parseOptions walks the arguments once
 * from left to right, starting from the defaults in Options. A flag that takes a value consumes
 * the next argument and checks it on the spot where it has a rule, with numbers going through
 * parseNumber. Rules that involve two flags wait until the walk is over. The first problem ends
 * parsing with an empty result and one line in error, so the caller gets either a complete set of
 * options or none.
 */
#include "app/options.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace app {

namespace {

// Succeeds only if the number uses up the whole text: "12x" stops at the x and is refused, as are
// empty text, a leading space or plus sign, and a value too large for T. A minus sign is accepted
// for signed types only. After a false return, out may already hold the leading digits, so callers
// must drop it.
template <class T>
bool parseNumber(std::string_view text, T& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

// Returns a string literal, which the caller must not free. The defaults quoted in it, such as
// MainMenu and seed 1, are copies of those in Options and have to be changed together with them.
const char* usageText() {
    return "usage: gritline [options]\n"
           "  --headless         run without window, GPU or sound; prints what happened\n"
           "  --scene NAME       scene to start in (default MainMenu)\n"
           "  --level N          start story level N as if chosen in the menu\n"
           "  --win-after S      test hook: complete the mission S seconds into a level\n"
           "  --frames N         run N frames, then exit\n"
           "  --seed N           seed of the random source (default 1)\n"
           "  --data-dir DIR     where progress and settings are kept\n"
           "  --offscreen        render without a display (no window is shown)\n"
           "  --screenshot FILE  write a PNG of the last frame (with --frames N)\n"
           "  --record FILE      record every frame's input and frame time\n"
           "  --replay FILE      play a recording back with its frame times\n"
           "  --verbose            also print the debug log\n"
           "  --print-object NAME  print where the named object is when the run ends\n"
           "                       (repeatable; with its heading, pitch and whether it is active)\n"
           "  --print-all NAME     the same for every active object of that name (repeatable;\n"
           "                       none is no fault)\n"
           "  --trace-object NAME  print after every frame where the named object is drawn and\n"
           "                       where it is in the simulation\n"
           "  --fps N            cap the frame rate at N (v-sync stays on)\n"
           "  --headless-fallback  run headless when no window or GL context can be made\n"
           "  --mobile           phone behaviour: touch HUD, pause without focus\n"
           "  --window WxH       window size (headless: the screen size), e.g. 2340x1080\n"
           "  --no-ads           show no ads, whatever the ads settings say\n"
           "  --reachability R   report the internet as R: none, carrier or local\n"
           "  --bundle-url URL   where the extra missions' bundle is (default: the settings')\n"
           "  --bundle-sha256 H  the bundle file's expected SHA-256 (64 hex digits)\n"
           "  --help             this text\n";
}

// A single-value flag given twice keeps its last value, while --print-object and --print-all
// collect theirs in order. Counting starts at 1 because argv[0] is the program's name.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Moves the loop's own index on, so the value is not read as a flag on the next turn. The
        // next argument is taken as it stands, even if it starts with dashes: "--scene --frames"
        // asks for a scene called "--frames". The view in arg still points at the flag afterwards,
        // so later comparisons with it hold.
        auto value = [&](const char* flag) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(flag) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--scene") {
            const char* v = value("--scene");
            if (!v) return std::nullopt;
            o.scene = v;
            if (o.scene.empty()) {
                error = "--scene needs a scene name";
                return std::nullopt;
            }
        } else if (arg == "--frames" || arg == "--seed" || arg == "--level" ||
                   arg == "--win-after") {
            // argv[i] is evaluated before the lambda advances i, so a missing value is reported
            // under the flag's own name.
            const char* v = value(argv[i]);
            if (!v) return std::nullopt;
            // The type does part of the range check: "--frames -5" parses and then fails the test
            // against 0, while "--seed -5" already fails in parseNumber because the seed is
            // unsigned.
            bool ok = arg == "--frames" ? parseNumber(v, o.frames) && o.frames >= 0
                      : arg == "--seed" ? parseNumber(v, o.seed)
                      : arg == "--level"
                          ? parseNumber(v, o.level) && o.level >= 0
                          : parseNumber(v, o.winAfterSeconds) && o.winAfterSeconds > 0;
            if (!ok) {
                error = std::string(arg) + " needs a non-negative whole number, not '" + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--offscreen") {
            o.offscreen = true;
        } else if (arg == "--headless-fallback") {
            o.headlessFallback = true;
        } else if (arg == "--mobile") {
            o.mobile = true;
        } else if (arg == "--no-ads") {
            o.noAds = true;
        } else if (arg == "--reachability") {
            const char* v = value("--reachability");
            if (!v) return std::nullopt;
            const std::string_view r = v;
            // An unknown word becomes -2, which keeps it apart from -1, the default that leaves
            // the device's own state in force. The words must be in lower case.
            o.reachability = r == "none" ? 0 : r == "carrier" ? 1 : r == "local" ? 2 : -2;
            if (o.reachability < 0) {
                error = std::string("--reachability needs none, carrier or local, not '") + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--screenshot" || arg == "--record" || arg == "--replay") {
            const char* v = value(argv[i]);
            if (!v) return std::nullopt;
            // An empty name has to be refused, because an empty string in these fields means that
            // the flag was not given.
            if (!*v) {
                error = std::string(arg) + " needs a file name";
                return std::nullopt;
            }
            (arg == "--screenshot" ? o.screenshot : arg == "--record" ? o.record : o.replay) = v;
        } else if (arg == "--fps") {
            const char* v = value("--fps");
            if (!v) return std::nullopt;
            // Zero is refused although it is the field's default, where it means no cap; leaving
            // the flag out is the way to get that.
            if (!parseNumber(std::string_view(v), o.fps) || o.fps < 1 || o.fps > 1000) {
                error = std::string("--fps needs a whole number from 1 to 1000, not '") + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--window") {
            const char* v = value("--window");
            if (!v) return std::nullopt;
            const std::string_view text = v;
            const size_t x = text.find('x');
            // For "2340x1080" the x is at 4, so the parts are "2340" and "1080". The npos test
            // must come first, as the later substr calls rely on a real position. Text such as
            // "800x600x2" fails because its second part, "600x2", is not a whole number.
            if (x == std::string_view::npos || !parseNumber(text.substr(0, x), o.windowWidth) ||
                !parseNumber(text.substr(x + 1), o.windowHeight) || o.windowWidth < 64 ||
                o.windowHeight < 64 || o.windowWidth > 16384 || o.windowHeight > 16384) {
                error = std::string("--window needs a size such as 2340x1080, not '") + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--trace-object") {
            const char* v = value("--trace-object");
            if (!v) return std::nullopt;
            // An empty name is accepted and leaves tracing off, the same as not giving the flag.
            o.traceObject = v;
        } else if (arg == "--print-object" || arg == "--print-all") {
            const char* v = value(arg == "--print-all" ? "--print-all" : "--print-object");
            if (!v) return std::nullopt;
            (arg == "--print-all" ? o.printAll : o.printObjects).emplace_back(v);
        } else if (arg == "--bundle-url") {
            const char* v = value("--bundle-url");
            if (!v) return std::nullopt;
            o.bundleUrl = v;
            // rfind with position 0 can match only at the very start, so this is a prefix test. It
            // is case-sensitive and also refuses an empty address.
            if (o.bundleUrl.rfind("http://", 0) != 0 && o.bundleUrl.rfind("https://", 0) != 0) {
                error = std::string("--bundle-url needs an http:// or https:// address, not '") +
                        v + "'";
                return std::nullopt;
            }
        } else if (arg == "--bundle-sha256") {
            const char* v = value("--bundle-sha256");
            if (!v) return std::nullopt;
            o.bundleSha256 = v;
            // A SHA-256 digest is 32 bytes, hence 64 digits. Either case is accepted and the text
            // is stored as typed.
            if (o.bundleSha256.size() != 64 ||
                o.bundleSha256.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                error = std::string("--bundle-sha256 needs 64 hexadecimal digits, not '") + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--data-dir") {
            const char* v = value("--data-dir");
            if (!v) return std::nullopt;
            o.dataDir = v;
        } else {
            // Stray words end up here too, and so does the "--frames=10" form, since a value must
            // be a separate argument.
            error = "unknown option '" + std::string(arg) + "' (try --help)";
            return std::nullopt;
        }
    }
    // Checked after the loop so that the order of the flags does not matter. A run that turns
    // headless through --headless-fallback passes this test, and main reports its missing
    // screenshot at the end.
    if (o.headless && (o.offscreen || !o.screenshot.empty())) {
        error = o.offscreen ? "--headless and --offscreen exclude each other"
                            : "--screenshot needs rendering: use --offscreen instead of --headless";
        return std::nullopt;
    }
    // The two flags may be combined under different names, which records a run while it is driven
    // by a replay.
    if (!o.record.empty() && !o.replay.empty() && o.record == o.replay) {
        error = "--record and --replay name the same file";
        return std::nullopt;
    }
    return o;
}

}  // namespace app
