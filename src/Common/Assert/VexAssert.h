#ifndef COMMON_ASSERT_VEXASSERT_H
#define COMMON_ASSERT_VEXASSERT_H

// Contract checks that stay on in every build. A broken contract is a
// programming error: the check prints the expression and the source it sits in
// to standard error and ends the program.
//
//   VEX_ASSERT(pData, "Common/PackageManagement/PackageManager/src/PackageManager");
//
// prints "Common/PackageManagement/PackageManager/src/PackageManager:42:
// Assertion `pData' failed." and aborts.

[[noreturn]] void VexAssertFailed(const char* Text, const char* Source, int Line);

#define VEX_ASSERT(Expression, Source)                                                                                 \
    ((Expression) ? static_cast<void>(0) : VexAssertFailed(#Expression, (Source), __LINE__))

#endif
