// Pakunwrap: checks an update package and writes one payload of it to a file,
// reporting the outcome as one result line and the exit status.
#include "CLinuxFileReader.h"
#include "CLinuxFileWriter.h"
#include "CommandLine.h"
#include "Pakunwrap.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    Pakunwrap::ConfigData_t Config;
    try
    {
        Pakunwrap::ParseCommandLine(argc, argv, Config);
    }
    catch (const std::exception&)
    {
        std::cout << "400 Argument Parsing Failed!\n";
        return Pakunwrap::c_Exit_ParsingFailed;
    }

    Pakunwrap::CLinuxFileReader Reader;
    Pakunwrap::CLinuxFileWriter Writer;
    Pakunwrap::CPakunwrap Unwrapper(Reader, Writer, std::cout);
    const int Status = Unwrapper.Run(Config, Pakunwrap::UsageText(Config.ProcessName));
    std::cout.flush();
    return Status;
}
