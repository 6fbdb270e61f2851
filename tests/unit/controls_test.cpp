// The controls are listed once, in data/controls.txt: the README's table says the same.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"

namespace {

// A file that cannot be opened yields an empty list, not an error, so callers have to notice
// missing input themselves.
std::vector<std::string> lines_of(const std::string& path)
{
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A row of the README's table: keys in code marks, inputs in words as they are.
std::string table_row(const std::string& control)
{
  // The first tab splits inputs from description; later tabs stay in the description.
  const std::size_t tab = control.find('\t');
  std::istringstream words(control.substr(0, tab));
  std::vector<std::string> inputs;
  bool keys = true;
  for (std::string word; words >> word;) {
    inputs.push_back(word);
    // One longer word turns the marks off for the whole row: "W S" becomes "`W` `S`", but "Mouse
    // W" stays plain.
    keys = keys && word.size() == 1;
  }
  std::string cell;
  for (const std::string& input : inputs) cell += (cell.empty() ? "" : " ") + (keys ? "`" + input + "`" : input);
  return "| " + cell + " | " + control.substr(tab + 1) + " |";
}

TEST(Controls, TheReadmesTableListsEveryControlAsTheGameDoes)
{
  std::vector<std::string> expected;
  for (const std::string& line : lines_of(std::string(ASSETS) + "/../data/controls.txt")) {
    if (!line.empty() && line[0] != '#') expected.push_back(table_row(line));
  }
  // Without this minimum, two unreadable files would give two empty lists that compare equal.
  ASSERT_GE(expected.size(), 10u);
  const std::vector<std::string> readme = lines_of(std::string(ASSETS) + "/../README.md");
  std::vector<std::string> table;
  for (std::size_t k = 0; k < readme.size(); ++k) {
    if (readme[k] != "| Input | What it does |") continue;
    // Starting at k + 2 skips the header and the separator under it; the first line not beginning
    // with "| " ends the table.
    for (std::size_t row = k + 2; row < readme.size() && readme[row].rfind("| ", 0) == 0; ++row)
      table.push_back(readme[row]);
  }
  // Comparing whole vectors makes row order count as well as wording.
  EXPECT_EQ(table, expected);
}

}  // namespace
