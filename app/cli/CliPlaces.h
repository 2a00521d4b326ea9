#pragma once
// Where the console tool finds what the windowed program uses: the topic database beside the program
// and the backup folder in the user data folder of the shared settings store.
#include <string>

std::u16string DefaultTopicDatabase();  // <program folder>\data\topic.db
std::u16string BackupFolder();          // <UserDataPath>\backup, created when missing
