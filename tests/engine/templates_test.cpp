/*
 * Checks the template functions: filling {{name}} placeholders from a JSON map, choosing branches
 * of {% if %} blocks, and trimming blanks inside tags. Expected results are whole strings, so text
 * that must stay untouched is checked as strictly as text that changes. The last test runs
 * conditions and placeholders together through renderTemplate, which handles both.
 */
#include "engine/templates.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace qm::engine {
namespace {

TEST(RenderTemplate, ReplacesKnownPlaceholdersAsPlainText) {
  const Json values{{"at", "08:05"},
                    {"who", "Tom & Jerry <3>"},
                    {"n", 3},
                    {"list", Json::array({"a", "b"})},
                    {"none", nullptr}};
  struct Case {
    const char* text;
    const char* expected;
  };
  // A name absent from the map keeps its tag, while a null value becomes empty text, so [{{none}}]
  // gives []. A name with a blank inside and a tag that never closes both stay as written.
  const Case cases[] = {
      {"Start {{ at }} then {{unknown}}", "Start 08:05 then {{unknown}}"},
      {"{{who}} / {{{who}}}", "Tom & Jerry <3> / Tom & Jerry <3>"},
      {"{{n}}x {{list}} [{{none}}]", "3x [a, b] []"},
      {"{{#at}}kept{{/at}} {{ a b }} {{}} {{ at", "{{#at}}kept{{/at}} {{ a b }} {{}} {{ at"},
      {"{%if n%}", "{%if n%}"},
      {"no tags", "no tags"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(renderTemplate(c.text, values), c.expected) << c.text;
  }
}

TEST(RenderTemplate, AnEmptyMapLeavesEverythingInPlace) {
  // Even the {% if %} block survives an empty map, although evaluateTemplateConditions counts a
  // name missing from a filled map as false.
  const char* text = "{% if x %}yes{% else %}no{% endif %} {{ at }}";
  EXPECT_EQ(renderTemplate(text, Json::object()), text);
}

TEST(EvaluateTemplateConditions, ChoosesThenOrElseByTruthiness) {
  struct Case {
    Json x;
    const char* expected;
  };
  const Case cases[] = {
      {"", "[no]"},
      {0, "[no]"},
      {0.0, "[no]"},
      {false, "[no]"},
      {nullptr, "[no]"},
      {Json::array(), "[no]"},
      {Json::object(), "[no]"},
      {Json::array({1}), "[yes]"},
      {"a", "[yes]"},
      {-2, "[yes]"},
      {true, "[yes]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        evaluateTemplateConditions("[{%  if x  %}yes{%else%}no{% endif %}]", Json{{"x", c.x}}),
        c.expected)
        << c.x.dump();
  }
  EXPECT_EQ(evaluateTemplateConditions("[{% if missing %}yes{% endif %}]", Json{{"x", 1}}), "[]");
}

TEST(EvaluateTemplateConditions, NestedBlocksKeepTheirOwnElse) {
  const char* text = "{% if a %}A{% if b %}B{% else %}notB{% endif %}{% else %}notA{% endif %}!";
  EXPECT_EQ(evaluateTemplateConditions(text, Json{{"a", true}, {"b", true}}), "AB!");
  EXPECT_EQ(evaluateTemplateConditions(text, Json{{"a", true}, {"b", false}}), "AnotB!");
  EXPECT_EQ(evaluateTemplateConditions(text, Json{{"a", false}, {"b", true}}), "notA!");
}

TEST(EvaluateTemplateConditions, AnIfWithoutEndifLeavesTheRestUnchanged) {
  // The only endif closes the inner block, so the outer if stays open and the inner one is kept as
  // well, even though y is missing.
  EXPECT_EQ(evaluateTemplateConditions("before {% if x %}one{% if y %}two{% endif %} tail",
                                       Json{{"x", true}}),
            "before {% if x %}one{% if y %}two{% endif %} tail");
  EXPECT_EQ(evaluateTemplateConditions("{% if x %}a{% endif %} b {% if x %}c", Json{{"x", true}}),
            "a b {% if x %}c");
}

TEST(NormalizeTemplateTags, RemovesBlanksAroundWordNamesOnly) {
  EXPECT_EQ(normalizeTemplateTags("{{ at }} {{  a_1\t}} {{ a b }} {{ }} {{{ x }}}"),
            "{{at}} {{a_1}} {{ a b }} {{ }} {{{x}}}");
}

TEST(RenderTemplate, LongTextsAreLinearAndSafe) {
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    text += "{% if x %}{{at}}{% endif %}{{";
  }
  // Each round leaves three characters, the 9 put in for {{at}} and the unclosed {{ that stays,
  // hence 20000 * 3 = 60000.
  const std::string out = renderTemplate(text, Json{{"x", true}, {"at", "9"}});
  EXPECT_EQ(out.size(), 20000U * 3);
}

}  // namespace
}  // namespace qm::engine
