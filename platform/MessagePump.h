#pragma once
// Lets the user-interface thread wait for something without freezing: handles the messages that are
// waiting (including calls that workers hand over synchronously), then waits briefly for more.
void ProcessUiMessages();
