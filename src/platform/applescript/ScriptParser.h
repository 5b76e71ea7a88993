#pragma once

#include "platform/applescript/ScriptAst.h"

#include <QString>
#include <QStringView>

namespace quillon::applescript {

struct SyntaxError
{
    int number = -2740;
    QString message;
    int pos = 0;
    int len = 0;
};

// Parses the whole source into `program`. Returns false with `error` set on
// the first syntax error; nothing of the program is then usable.
bool parseProgram(QStringView source, Program &program, SyntaxError &error);

} // namespace quillon::applescript
