// FileMaker's built-in functions in one table: each entry is a name, its argument counts and
// either a handler that receives the evaluated arguments or an Evaluator operation for the
// functions that decide themselves which arguments to evaluate (If, Case, While, …). The
// handlers live in one file per family (TextFunctions.cpp, NumberFunctions.cpp, …); adding a
// function is one line in the table and one handler. Stateless; safe from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "EvalContext.h"
#include "Value.h"

namespace calc {

class Evaluator;
struct Node;

using Args = std::vector<Value>;
using Handler = Value (*)(Args& args, EvalContext& context);
using LazyHandler = Value (Evaluator::*)(const Node& node);

struct BuiltinInfo {
    const char* name;
    int minArgs;
    int maxArgs;  // -1: no limit
    Handler handler = nullptr;
    LazyHandler lazy = nullptr;
    // Arguments after the first may be written as [ … ] lists of this many items
    // (Substitute's pairs, JSONSetElement's triples); 0: no lists. Their items reach the
    // handler one after the other, as if written without brackets.
    int listSize = 0;
};

class Builtins {
public:
    // The function named `folded` (case-folded), or null.
    static const BuiltinInfo* find(const std::u16string& folded);
    static const BuiltinInfo& at(int index);
    static int indexOf(const BuiltinInfo& info);
};

}  // namespace calc
