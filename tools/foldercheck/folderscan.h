#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::tools {

// One #include directive of a source text.
struct IncludeDirective {
  std::size_t line = 0;  // 1-based
  std::string target;    // what stands between the quotes or the angle brackets
  bool angled = false;
};

// The rules that keep every folder on its floor.
enum class FolderRule {
  CoreIncludesQt,       // the core links no Qt
  CoreIncludesQtSide,   // the core includes nothing from app/, pages/ or tools/
  PageIncludesData,     // pages/ and app/shell reach the database through the engine only
  QtSideIncludesInfer,  // pages/ and app/ reach the inference service through the engine only
  SourceIncludesTests,  // only tests, tools and benchmarks include test code
  TestIncludesFixture,  // a test folder includes its own fixtures and the shared ones only
  HigherFloor,          // a folder includes its own floor and the floors below
  SideBySide,           // folders of one floor include none of each other, page folders too
};

// An include that breaks a rule; from and to are the folders of the file and of the include.
struct FolderViolation {
  std::size_t line = 0;
  std::string include;
  bool angled = false;
  FolderRule rule = FolderRule::HigherFloor;
  std::string from;
  std::string to;
};

// The #include directives at the start of a line, leaving out those in comments and raw strings.
std::vector<IncludeDirective> findIncludes(std::string_view source);

// The folder a path (relative to the source root, with '/') belongs to: "engine", "pages/day",
// "app/shell", "tests/engine", "tests/pages/common", "tests/support"; empty when none.
std::string folderOf(std::string_view path);

// The rule an include of the file breaks, if any; the file's path is relative to the source root.
std::optional<FolderRule> brokenRule(std::string_view file, const IncludeDirective& include);

// Every include of the file's text that breaks a rule.
std::vector<FolderViolation> checkSource(std::string_view file, std::string_view source);

// What the rule asks, in a line.
std::string_view ruleText(FolderRule rule);

// "file:line: #include "x": rule (from -> to)", as the check prints it.
std::string describe(std::string_view file, const FolderViolation& violation);

}  // namespace qm::tools
