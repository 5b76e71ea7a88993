#pragma once

#include "platform/applescript/ScriptAst.h"

#include <QString>
#include <QStringView>

namespace quillon::applescript {

class CompileBudget;

struct SyntaxError
{
    int number = -2740;
    QString message;
    int pos = 0;
    int len = 0;
    // Stopped by a CPU limit or a cancel, which another compile of the same
    // text may not meet; the text itself may be sound.
    bool byClock = false;
};

// Parses the whole source into `program`, its work and storage charged to
// `budget`. Returns false with `error` set on the first syntax error, or
// where a limit stopped it (a run's error number and message); nothing of
// the program is then usable.
bool parseProgram(QStringView source, Program &program, SyntaxError &error, CompileBudget &budget);

} // namespace quillon::applescript
