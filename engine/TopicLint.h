#pragma once
// Checks a topic database for the mistakes that make topics silently do nothing: names the program does
// not know, locations without a path, numbering gaps that hide the entries after them, an unreadable
// date and a missing magic word.
#include <string>
#include <vector>

class ProfileFile;

struct TopicLintProblem {
  std::u16string Section;  // "GLOBAL", "TOPIC_3"
  std::u16string Key;      // "Category", "LOCATION_0"
  std::u16string Message;
};

std::vector<TopicLintProblem> LintTopicDatabase(const ProfileFile& db);
