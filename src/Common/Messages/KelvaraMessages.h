#ifndef COMMON_MESSAGES_KELVARAMESSAGES_H
#define COMMON_MESSAGES_KELVARAMESSAGES_H

// Everything a program needs to build, accept and send protocol messages.
#include "AnnouncementMessages.h"
#include "CKelvaraMsg.h"
#include "CKelvaraVariableMessage.h"
#include "DataStoreMessages.h"
#include "KelvaraDatagram.h"
#include "KelvaraMessageIds.h"
#include "RadarMessages.h"
#include "T6Messages.h"
#include "UnitInfoV2.h"
#include "UpdateMessages.h"

#endif
