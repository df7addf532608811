/*
 * Feeds the bounded JSON parsers hostile and valid text and checks both the result and the error
 * message. Errors must start with the file name, name the place and stay short however large the
 * input is. The helpers that build such messages are checked on their own at the end.
 */
#include "engine/core/json_read.h"

#include <gtest/gtest.h>

using namespace grit;

namespace {

// Repeats each bracket depth times around inner: depth 2 with "1" gives [[1]] for square brackets.
std::string nested(char open, char close, size_t depth, const std::string& inner = "") {
    return std::string(depth, open) + inner + std::string(depth, close);
}

// Hostile JSON is a parse error with a short text naming the place, never an exception, a
// stack overflow or a dump of the input.
TEST(JsonRead, HostileTextIsAShortErrorNamingThePlace) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    const std::string longNumber = "1e" + std::string(100000, '9');
    // Columns count from 1 and point at the character where parsing stopped: column 19 is the
    // brace after 1e400, column 11 the bracket after the comma.
    const Case cases[] = {
        {"deep array", nested('[', ']', 200000), "f.json: nested deeper than 256 levels at /0/0/0"},
        {"deep member", "{\"a\": " + nested('[', ']', 100000) + "}",
         "nested deeper than 256 levels at /a/0"},
        {"deep open brackets", std::string(1 << 20, '['), "nested deeper than 256 levels"},
        {"number out of range", "{\"deadZone\": 1e400}",
         "f.json: line 1, column 19: number overflow"},
        {"long number", "[" + longNumber + "]", "number overflow parsing '1e999"},
        {"syntax", "{\n  \"a\": [1,]\n}", "f.json: line 2, column 11: syntax error"},
        {"empty", "", "f.json: line 1, column 1: syntax error"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseJsonBounded(c.text, "f.json", error)) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.find("f.json: "), 0u) << c.what << ": " << error;
        EXPECT_LT(error.size(), 400u) << c.what;
    }
    std::string error;
    auto ok = parseOrderedJsonBounded(nested('[', ']', 256, "{\"b\": 1, \"a\": 2}").substr(1), "f",
                                      error);
    EXPECT_FALSE(ok) << "257 levels";
    // A plain nlohmann::json object would sort its keys and put "a" first.
    auto fine = parseOrderedJsonBounded("{\"b\": [1, {\"c\": null}], \"a\": 2}", "f", error);
    ASSERT_TRUE(fine) << error;
    EXPECT_EQ(fine->begin().key(), "b") << "file order kept";
    EXPECT_EQ(fine->dump(), "{\"b\":[1,{\"c\":null}],\"a\":2}");
}

TEST(JsonRead, DescriptionsAndPathsStayShort) {
    EXPECT_EQ(describeJson(nlohmann::json(std::string(1 << 20, 'x'))),
              "a string \"" + std::string(40, 'x') + "...\"");
    EXPECT_EQ(describeJson(nlohmann::json::parse("[[[1]]]")), "an array");
    EXPECT_EQ(describeJson(nlohmann::json(99)), "the number 99");
    // JSON Pointer escaping: "~" must be replaced before "/", or the "~" of a fresh "~1" would be
    // escaped again.
    EXPECT_EQ(jsonPathStep("a/b~c"), "/a~1b~0c");
    EXPECT_EQ(jsonPathStep(size_t(3)), "/3");
}

}  // namespace
