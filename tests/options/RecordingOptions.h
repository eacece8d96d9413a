#ifndef TESTS_OPTIONS_RECORDINGOPTIONS_H
#define TESTS_OPTIONS_RECORDINGOPTIONS_H

#include "VexOptions.h"

#include <string>

// An options record whose handlers log each call as "<row>" for a flag or
// "<row>=<value>", space separated, so a test reads the calls in order.
struct RecordingOpts_t : public VexOptions::BaseOpts_t
{
    std::string Log;
};

template <int Row>
void Record(VexOptions::BaseOpts_t* pOptions, const char* value)
{
    std::string& Log = static_cast<RecordingOpts_t*>(pOptions)->Log;
    if (!Log.empty())
    {
        Log += ' ';
    }
    Log += std::to_string(Row);
    if (value != nullptr)
    {
        Log += '=';
        Log += value;
    }
}

#endif
