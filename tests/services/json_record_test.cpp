/*
 * Checks the helpers that store one string as a JSON object with a single member.
 * WriteSingleStringMember and ReadSingleStringMember must undo each other, and the reader answers
 * nullopt, without throwing, for text of another shape. ToJsonCompact is checked for output
 * without spaces and for bytes that are not UTF-8.
 */
#include <gtest/gtest.h>

#include "platform/services/json_record.h"

using namespace eng;

TEST(JsonRecord, WritesCompactAndRoundTrips) {
    std::string text = WriteSingleStringMember("mainTexture", "skins/camo-desert");
    EXPECT_EQ(text, R"({"mainTexture":"skins/camo-desert"})");
    EXPECT_EQ(ReadSingleStringMember(text, "mainTexture"), "skins/camo-desert");
    // Quotes and control characters are escaped, and come back unchanged.
    std::string odd = "a\"b\\c\n\x01";
    EXPECT_EQ(ReadSingleStringMember(WriteSingleStringMember("mainTexture", odd), "mainTexture"), odd);
    EXPECT_EQ(ToJsonCompact(nlohmann::json{{"a", 1}, {"b", {1, 2}}}), R"({"a":1,"b":[1,2]})");
    // Invalid UTF-8 is replaced, not thrown.
    EXPECT_NO_THROW(ToJsonCompact(nlohmann::json("\xff\xfe")));
}

TEST(JsonRecord, TolerantSingleStringMemberReading) {
    // An empty string is a value and differs from nullopt: {"mainTexture":""} gives "", while {}
    // gives nullopt. An extra member, a repeated key, another letter case in the key or text after
    // the object makes the whole read fail.
    struct Case {
        const char* text;
        std::optional<std::string> want;
    } cases[] = {
        {R"({"mainTexture":"skins/camo"})", "skins/camo"},
        {R"(  { "mainTexture" : "skins/camo" }  )", "skins/camo"},
        {R"({"mainTexture":""})", ""},
        // A path-looking value is still just a string: resolving it is the caller's job.
        {R"({"mainTexture":"../../etc/passwd"})", "../../etc/passwd"},
        {R"({"mainTexture":"/tmp/x.png"})", "/tmp/x.png"},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"garbage", std::nullopt},
        {"{", std::nullopt},
        {R"({"mainTexture":"a"} trailing)", std::nullopt},
        {R"({"mainTexture":"a"}{})", std::nullopt},
        {"null", std::nullopt},
        {R"("skins/camo")", std::nullopt},
        {R"(["skins/camo"])", std::nullopt},
        {"{}", std::nullopt},
        {R"({"mainTexture":"a","extra":1})", std::nullopt},
        {R"({"mainTexture":"a","mainTexture":"b"})", std::nullopt},
        {R"({"MainTexture":"a"})", std::nullopt},
        {R"({"mainTexture":12})", std::nullopt},
        {R"({"mainTexture":null})", std::nullopt},
        {R"({"mainTexture":{"id":"a"}})", std::nullopt},
        {R"({"mainTexture":["a"]})", std::nullopt},
        {"{\"mainTexture\":\"\xff\"}", std::nullopt},  // not UTF-8
        {R"({"mainTexture":"a" /* c */})", std::nullopt},
        {R"({"mainTexture":1e999})", std::nullopt},
    };
    for (auto& c : cases) {
        std::optional<std::string> got;
        // The assignment sits inside the macro, so a parser exception is reported with the text
        // that caused it.
        ASSERT_NO_THROW(got = ReadSingleStringMember(c.text, "mainTexture")) << c.text;
        EXPECT_EQ(got, c.want) << c.text;
    }
    // Deep nesting is rejected, not a stack overflow.
    std::string deep(100000, '[');
    EXPECT_EQ(ReadSingleStringMember(deep, "mainTexture"), std::nullopt);
    // The brackets balance here, so the rejection cannot rest on missing closing brackets as it
    // could above.
    EXPECT_EQ(ReadSingleStringMember(std::string(50000, '[') + std::string(50000, ']'), "mainTexture"),
              std::nullopt);
}
