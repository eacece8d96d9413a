// Command lines through the option processor with both daemons' tables: the
// input's zero bytes separate the words.
#include "BridgeOptions.h"
#include "FuzzInput.h"
#include "Options.h"
#include "VexOptions.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size)
{
    // Word zero stands for the program name, as in argv; at most 63 more words come from the
    // input.
    std::vector<std::string> Words{"program"};
    std::string Word;
    for (size_t i = 0; i < Size && Words.size() < 64; ++i)
    {
        // Each zero byte ends a word, so two zeros in a row give an empty word, and a final zero
        // adds no word after it.
        if (pData[i] == 0)
        {
            Words.push_back(Word);
            Word.clear();
        }
        else
            Word.push_back(static_cast<char>(pData[i]));
    }
    if (!Word.empty())
        Words.push_back(Word);
    // Argv points into Words, which no longer changes, so the pointers stay valid through both
    // calls.
    std::vector<const char*> Argv;
    for (const std::string& Each : Words)
        Argv.push_back(Each.c_str());
    const int Argc = static_cast<int>(Argv.size());

    Options_t Manager;
    VexOptions::ProcessOptions(Argc, Argv.data(), ManagerOptions::OptionTable, ManagerOptions::c_OptionCount, &Manager);
    BridgeOptions_t Bridge;
    VexOptions::ProcessOptions(Argc, Argv.data(), BridgeOptions::OptionTable, BridgeOptions::c_OptionCount, &Bridge);
    return 0;
}
