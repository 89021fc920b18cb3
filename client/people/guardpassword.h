#pragma once

#include <QString>

namespace lumbara {

// After the server refused a guard password (the desk's cancel password, a student's savings
// password): when the person is locked out for too many wrong ones, the message naming until
// when; empty otherwise.
QString lockedOutMessage();

} // namespace lumbara
