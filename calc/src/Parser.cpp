/*
 * Parses by recursive descent with precedence climbing: expression handles binary operators by
 * level, unary handles prefix not, minus and plus, and primary handles literals, parentheses,
 * names and calls. Every node is appended to program_.nodes after its children, and nodes refer to
 * their children by index. Names are looked up among $ variables, the Let scope, constants,
 * built-ins and the plug-in registry; Let and While push their variable names onto letScope_ while
 * parsing and cut it back afterwards. enter and leave bracket the recursive levels to bound
 * nesting, and every error is thrown as a CalcError with a code and a message.
 */
#include "Parser.h"

#include <algorithm>
#include <memory>

#include "Builtins.h"
#include "Functions.h"
#include "CalcError.h"
#include "TextOps.h"

namespace calc {

namespace {

// Binding levels of the binary operators, lowest first.
int levelOf(Token::Kind kind) {
    // A higher level binds tighter; 0 marks a token that is not a binary operator and ends the
    // operator loop in expression.
    switch (kind) {
    case Token::Kind::Or:
    case Token::Kind::Xor: return 1;
    case Token::Kind::And: return 2;
    case Token::Kind::Eq:
    case Token::Kind::Ne:
    case Token::Kind::Lt:
    case Token::Kind::Gt:
    case Token::Kind::Le:
    case Token::Kind::Ge: return 3;
    case Token::Kind::Amp: return 4;
    case Token::Kind::Plus:
    case Token::Kind::Minus: return 5;
    case Token::Kind::Star:
    case Token::Kind::Slash: return 6;
    case Token::Kind::Caret: return 7;
    default: return 0;
    }
}

// Called only for kinds with a nonzero level, so the default is reached only by Caret.
Op opOf(Token::Kind kind) {
    switch (kind) {
    case Token::Kind::Or: return Op::Or;
    case Token::Kind::Xor: return Op::Xor;
    case Token::Kind::And: return Op::And;
    case Token::Kind::Eq: return Op::Eq;
    case Token::Kind::Ne: return Op::Ne;
    case Token::Kind::Lt: return Op::Lt;
    case Token::Kind::Gt: return Op::Gt;
    case Token::Kind::Le: return Op::Le;
    case Token::Kind::Ge: return Op::Ge;
    case Token::Kind::Amp: return Op::Concat;
    case Token::Kind::Plus: return Op::Add;
    case Token::Kind::Minus: return Op::Sub;
    case Token::Kind::Star: return Op::Mul;
    case Token::Kind::Slash: return Op::Div;
    default: return Op::Pow;
    }
}

std::string quoted(const std::u16string& name) { return "\"" + TextOps::toUtf8(name) + "\""; }

// Falls back to "this" for any token not named here, such as an operator or a name.
const char* describe(const Token& t) {
    switch (t.kind) {
    case Token::Kind::End: return "the end of the calculation";
    case Token::Kind::RParen: return "\")\"";
    case Token::Kind::RBracket: return "\"]\"";
    case Token::Kind::Separator: return "\";\"";
    default: return "this";
    }
}

}  // namespace

Parser::Parser(std::u16string_view source, const ExternalRegistry& externals, std::size_t maxNesting,
               const StackGuard& guard, std::vector<std::u16string> letScope)
    : lexer_(source), externals_(externals), maxNesting_(maxNesting), guard_(guard), letScope_(std::move(letScope)) {
    // Roughly one node per three characters of source; growing the array moves every node.
    program_.nodes.reserve(std::min<std::size_t>(source.size() / 3 + 4, 4096));
}

Program Parser::parse() {
    // Loads the first token; every parsing method expects token_ to hold the next unread token.
    advance();
    if (token_.kind == Token::Kind::End) {
        // An empty calculation (only spaces or comments) gives an empty result, as
        // Evaluate ( "" ) does in FileMaker.
        Node empty;
        empty.literal = Value::text({});
        program_.root = add(std::move(empty));
        return std::move(program_);
    }
    // After the full expression, a leftover ")" is a close without an open, and any other leftover
    // token means two operands with no operator between them, as in "1 2".
    program_.root = expression(1);
    if (token_.kind == Token::Kind::RParen)
        throw CalcError(errc::kUnbalancedParenthesis,
                        "Unbalanced parenthesis: \")\" at position " + std::to_string(token_.position + 1) +
                            " has no \"(\"");
    if (token_.kind != Token::Kind::End)
        throw CalcError(errc::kOperatorExpected,
                        "An operator is expected at position " + std::to_string(token_.position + 1));
    return std::move(program_);
}

void Parser::advance() { token_ = lexer_.next(); }

void Parser::enter() {
    // depth_ counts levels entered and not yet left; going past maxNesting_ throws before guard_
    // is consulted.
    if (++depth_ > maxNesting_)
        throw CalcError(errc::kGeneric, "The calculation is nested too deeply to be evaluated");
    guard_.check();
}

std::int32_t Parser::add(Node node) {
    // Returns the new node's index; indices stay valid when the array grows, unlike references
    // into it.
    program_.nodes.push_back(std::move(node));
    return static_cast<std::int32_t>(program_.nodes.size() - 1);
}

void Parser::unexpected() {
    // Reaching the end inside an open parenthesis is reported as an unbalanced parenthesis rather
    // than a missing operand, as for "(1 +".
    if (token_.kind == Token::Kind::End && openParentheses_ > 0)
        throw CalcError(errc::kUnbalancedParenthesis, "Unbalanced parenthesis: the calculation ends before \")\"");
    throw CalcError(errc::kOperandExpected,
                    std::string("Number, text constant, field name or \"(\" expected at position ") +
                        std::to_string(token_.position + 1) + " instead of " + describe(token_));
}

void Parser::expect(Token::Kind kind, const char* what) {
    if (token_.kind == kind) {
        advance();
        return;
    }
    // At the end, a missing ")" counts as an unbalanced parenthesis and anything else as an
    // unexpected end; before the end it is an operator-expected error.
    if (token_.kind == Token::Kind::End)
        throw CalcError(kind == Token::Kind::RParen ? errc::kUnbalancedParenthesis : errc::kUnexpectedEnd,
                        std::string(kind == Token::Kind::RParen ? "Unbalanced parenthesis: " : "") +
                            "the calculation ends where " + what + " is expected");
    throw CalcError(errc::kOperatorExpected, std::string(what) + " is expected at position " +
                                                 std::to_string(token_.position + 1));
}

// The functions on the recursive path (expression, unary, primary, call, arguments) keep
// their frames small and leave node building and messages to helpers, because their frames,
// repeated once per nesting level, decide how deep a calculation can nest on a thread's stack.

std::int32_t Parser::expression(int minLevel) {
    // Precedence climbing: expression(level + 1) stops at any operator of the same level, so equal
    // levels group to the left; "1-2-3" builds Sub(Sub(1,2),3), while in "1+2*3" the inner call
    // takes "2*3" because * has level 6.
    enter();
    std::int32_t left = unary();
    while (true) {
        int level = levelOf(token_.kind);
        if (level == 0 || level < minLevel) break;
        Op op = opOf(token_.kind);
        advance();
        std::int32_t right = expression(level + 1);
        left = operatorNode(op, left, right);
    }
    leave();
    return left;
}

std::int32_t Parser::operatorNode(Op op, std::int32_t left, std::int32_t right) {
    Node node;
    // A negative right index means a unary operator; unary passes -1.
    node.kind = right < 0 ? Node::Kind::Unary : Node::Kind::Binary;
    node.op = op;
    node.args = right < 0 ? std::vector<std::int32_t>{left} : std::vector<std::int32_t>{left, right};
    return add(std::move(node));
}

std::int32_t Parser::unary() {
    Op op;
    switch (token_.kind) {
    case Token::Kind::Not: op = Op::Not; break;
    case Token::Kind::Minus: op = Op::Neg; break;
    case Token::Kind::Plus: op = Op::Plus; break;
    default: return primary();
    }
    // Each prefix operator is a nesting level of its own, so a long run such as "- - - 1" counts
    // against maxNesting_.
    enter();
    advance();
    std::int32_t operand = unary();
    leave();
    // Operands are parsed by unary, so prefix operators bind tighter than every binary one: "-2^2"
    // becomes the literal -2 raised to 2.
    if (op == Op::Neg && negateLiteral(operand)) return operand;
    return operatorNode(op, operand, -1);
}

bool Parser::negateLiteral(std::int32_t index) {
    // A minus before a number is part of the number.
    Node& lit = program_.nodes[static_cast<std::size_t>(index)];
    if (lit.kind != Node::Kind::Literal || lit.literal.type() != Value::Type::Number ||
        static_cast<std::size_t>(index) + 1 != program_.nodes.size())
        return false;
    lit.literal = Value::number(-lit.literal.rawDecimal());
    return true;
}

std::int32_t Parser::primary() {
    switch (token_.kind) {
    case Token::Kind::Number:
    case Token::Kind::Text:
        return literal();
    case Token::Kind::LParen: {
        // The opening position is kept for the message if this parenthesis is never closed.
        std::size_t open = token_.position;
        advance();
        ++openParentheses_;
        std::int32_t inner = expression(1);
        --openParentheses_;
        if (token_.kind != Token::Kind::RParen) unclosed(open);
        advance();
        return inner;
    }
    case Token::Kind::LBracket:
        throw CalcError(errc::kListNotAllowed, "List usage is not allowed here (\"[\" at position " +
                                                   std::to_string(token_.position + 1) + ")");
    case Token::Kind::Name: {
        // token_ is about to be overwritten by advance; the name is held on the heap so that this
        // recursive frame stays small.
        std::unique_ptr<Token> name = std::make_unique<Token>(std::move(token_));
        advance();
        // A name directly followed by "(" is a call; otherwise it is a variable, constant or field
        // reference.
        if (token_.kind == Token::Kind::LParen) return call(*name);
        return bareName(*name);
    }
    default:
        // unexpected never returns, so no value is needed after the switch.
        unexpected();
    }
}

std::int32_t Parser::literal() {
    Node node;
    // Moves the number or text out of token_, which advance overwrites next.
    if (token_.kind == Token::Kind::Number)
        node.literal = Value::number(std::move(token_.number));
    else
        node.literal = Value::text(std::move(token_.text));
    advance();
    return add(std::move(node));
}

void Parser::unclosed(std::size_t open) {
    if (token_.kind == Token::Kind::End)
        throw CalcError(errc::kUnbalancedParenthesis,
                        "Unbalanced parenthesis: \"(\" at position " + std::to_string(open + 1) + " is not closed");
    throw CalcError(errc::kOperatorExpected,
                    "An operator or \")\" is expected at position " + std::to_string(token_.position + 1));
}

std::int32_t Parser::bareName(const Token& name) {
    std::u16string folded = TextOps::foldCase(name.text);
    Node node;
    // Lookup order: $ variables, then Let variables in scope, then True and False, then
    // argument-less built-ins, then plug-ins that accept no arguments; a Let variable named True
    // therefore hides the constant.
    if (folded[0] == u'$') {
        if (folded == u"$" || folded == u"$$")
            throw CalcError(errc::kNameMissing, "A variable name is missing after \"$\"");
        node.kind = Node::Kind::Variable;
        node.name = std::move(folded);
        // A $ variable may carry a repetition, as in $x[2], stored as its only argument.
        if (token_.kind == Token::Kind::LBracket) node.args.push_back(repetitionIndex());
        return add(std::move(node));
    }
    if (std::find(letScope_.rbegin(), letScope_.rend(), folded) != letScope_.rend()) {
        node.kind = Node::Kind::Name;
        node.name = std::move(folded);
        return add(std::move(node));
    }
    if (folded == u"true" || folded == u"false") {
        node.literal = Value::number(folded == u"true" ? 1 : 0);
        return add(std::move(node));
    }
    // Built-ins without arguments (Pi, Random) are written by their names alone.
    if (const BuiltinInfo* info = Builtins::find(folded); info && info->maxArgs == 0) {
        node.kind = Node::Kind::Builtin;
        node.builtin = Builtins::indexOf(*info);
        node.name = TextOps::fromAscii(info->name);
        return add(std::move(node));
    }
    // A plug-in function that takes no arguments is called by its name alone.
    if (auto external = externals_.find(folded); external && external->minArgs == 0) {
        node.kind = Node::Kind::External;
        node.function = external->function;
        node.functionId = external->functionId;
        node.name = external->name;
        return add(std::move(node));
    }
    // A known function with required arguments written without parentheses gets its own message
    // instead of the missing-field one.
    if (Builtins::find(folded) || externals_.find(folded))
        throw CalcError(errc::kFunctionNotFound, "The function " + quoted(name.text) +
                                                     " needs its parameters in parentheses");
    throw CalcError(errc::kFieldMissing, "The field " + quoted(name.text) + " cannot be found");
}

std::int32_t Parser::call(const Token& name) {
    std::unique_ptr<Node> node = callee(name);
    // Let, While and Get parse their own parentheses; Let and While enter a nesting level inside
    // letCall, Get does not nest.
    if (node->kind == Node::Kind::Let) return letCall(false);
    if (node->kind == Node::Kind::While) return letCall(true);
    if (node->kind == Node::Kind::Get) return getCall(name);
    enter();
    ++openParentheses_;
    // Only built-ins pass a list size, so bracketed lists are refused in plug-in calls.
    node->args = arguments(node->kind == Node::Kind::Builtin ? Builtins::at(node->builtin).listSize : 0, name.text);
    --openParentheses_;
    leave();
    return finishCall(std::move(node));
}

std::unique_ptr<Node> Parser::callee(const Token& name) {
    auto node = std::make_unique<Node>();
    std::u16string folded = TextOps::foldCase(name.text);
    // Let, While and Get have syntax of their own; the caller parses them.
    if (folded == u"let" || folded == u"get" || folded == u"while") {
        node->kind = folded == u"let" ? Node::Kind::Let : folded == u"get" ? Node::Kind::Get : Node::Kind::While;
        return node;
    }
    // In a call, a built-in wins over a plug-in of the same name.
    if (const BuiltinInfo* info = Builtins::find(folded)) {
        node->kind = Node::Kind::Builtin;
        node->builtin = Builtins::indexOf(*info);
        node->name = TextOps::fromAscii(info->name);
        node->minArgs = static_cast<fmx::int16>(info->minArgs);
        node->maxArgs = static_cast<fmx::int16>(info->maxArgs);
        return node;
    }
    std::optional<ExternalRegistry::Entry> external = externals_.find(folded);
    if (!external) throw CalcError(errc::kFunctionNotFound, "The function " + quoted(name.text) + " cannot be found");
    node->kind = Node::Kind::External;
    node->function = external->function;
    node->functionId = external->functionId;
    node->name = external->name;
    node->minArgs = external->minArgs;
    node->maxArgs = external->maxArgs;
    return node;
}

std::int32_t Parser::finishCall(std::unique_ptr<Node> node) {
    int count = static_cast<int>(node->args.size());
    const int minArgs = node->minArgs;
    const int maxArgs = node->maxArgs;
    // Counts are checked only after all arguments are parsed, so errors inside an argument are
    // reported first. A negative maxArgs means no upper bound; with minArgs 1 and maxArgs 3, four
    // arguments throw too many.
    if (count < minArgs) {
        std::string shownName = TextOps::toUtf8(node->name);
        throw CalcError(errc::kTooFewParameters, "Too few parameters in the function \"" + shownName + "\" (" +
                                                     std::to_string(count) + " given, at least " +
                                                     std::to_string(minArgs) + " needed)");
    }
    if (maxArgs >= 0 && count > maxArgs) {
        std::string shownName = TextOps::toUtf8(node->name);
        throw CalcError(errc::kTooManyParameters, "Too many parameters in the function \"" + shownName + "\" (" +
                                                      std::to_string(count) + " given, at most " +
                                                      std::to_string(maxArgs) + " allowed)");
    }
    if (node->kind == Node::Kind::Builtin && Builtins::at(node->builtin).listSize > 0) {
        // Either the first argument and one group of items, or any number of [ … ] lists
        // after the first argument.
        const int listSize = Builtins::at(node->builtin).listSize;
        const std::string shownName = TextOps::toUtf8(node->name);
        bool anyList = false, allLists = true;
        // Scans from the second argument: with listSize 2, "(t; a; b)" needs exactly 3 arguments,
        // "(t; [a; b]; [c; d])" takes any number of lists, and "(t; a; [c; d])" is refused for
        // mixing.
        for (std::size_t i = 1; i < node->args.size(); ++i) {
            bool isList = program_.nodes[static_cast<std::size_t>(node->args[i])].kind == Node::Kind::List;
            anyList |= isList;
            allLists &= isList;
        }
        if (anyList && !allLists)
            throw CalcError(errc::kListNotAllowed, shownName + " takes either one group of parameters or only [ … ] lists");
        if (!anyList && count != listSize + 1)
            throw CalcError(count < listSize + 1 ? errc::kTooFewParameters : errc::kTooManyParameters,
                            std::string(count < listSize + 1 ? "Too few" : "Too many") +
                                " parameters in the function \"" + shownName + "\"");
    }
    // When every argument is a literal, the plug-in's argument vector is built once here and
    // reused by each evaluation.
    if (node->kind == Node::Kind::External && !node->args.empty()) {
        const auto literal = [&](std::int32_t i) { return program_.nodes[static_cast<std::size_t>(i)].kind == Node::Kind::Literal; };
        if (std::all_of(node->args.begin(), node->args.end(), literal)) {
            auto arguments = std::make_shared<fmx::DataVect>();
            for (std::int32_t i : node->args) {
                fmx::Data value = program_.nodes[static_cast<std::size_t>(i)].literal.toData();
                // The results are discarded: the calls are made here, while one thread owns the
                // value, so that later reads by shared evaluations write nothing.
                value.GetAsText();
                value.GetAsNumber();
                arguments->PushBack(value);
            }
            node->literalArgs = std::move(arguments);
        }
    }
    return add(std::move(*node));
}

std::vector<std::int32_t> Parser::arguments(int listSize, const std::u16string& functionName) {
    expect(Token::Kind::LParen, "\"(\"");
    std::vector<std::int32_t> args;
    // "f()" yields zero arguments; finishCall then checks that against minArgs.
    if (token_.kind == Token::Kind::RParen) {
        advance();
        return args;
    }
    while (true) {
        if (token_.kind == Token::Kind::LBracket) {
            // A list is refused as the first argument by passing a list size of 0.
            args.push_back(listArgument(args.empty() ? 0 : listSize, functionName));
        } else {
            args.push_back(expression(1));
        }
        if (token_.kind == Token::Kind::RParen) {
            advance();
            return args;
        }
        // At the end, unexpected reports an unbalanced parenthesis, since the caller has counted
        // this "(" as open.
        if (token_.kind == Token::Kind::End) unexpected();
        expect(Token::Kind::Separator, "\";\" or \")\"");
    }
}

std::int32_t Parser::listArgument(int listSize, const std::u16string& functionName) {
    if (listSize == 0)
        throw CalcError(errc::kListNotAllowed, "List usage is not allowed in the function " + quoted(functionName));
    advance();
    Node list;
    list.kind = Node::Kind::List;
    while (true) {
        list.args.push_back(expression(1));
        if (token_.kind == Token::Kind::RBracket) break;
        expect(Token::Kind::Separator, "\";\" or \"]\"");
    }
    advance();
    // Each list must hold exactly listSize items; with listSize 2, "[a; b; c]" is too many and
    // "[a]" too few.
    if (list.args.size() != static_cast<std::size_t>(listSize))
        throw CalcError(list.args.size() < static_cast<std::size_t>(listSize) ? errc::kTooFewParameters
                                                                              : errc::kTooManyParameters,
                        "A list in " + quoted(functionName) + " holds " + std::to_string(listSize) + " items");
    return add(std::move(list));
}

void Parser::bindings(Node& node) {
    bool list = token_.kind == Token::Kind::LBracket;
    if (list) advance();
    const char* function = node.kind == Node::Kind::While ? "While" : "Let";
    while (true) {
        if (token_.kind != Token::Kind::Name) {
            if (token_.kind == Token::Kind::End) unexpected();
            throw CalcError(errc::kNameMissing, std::string("A variable name is expected in ") + function +
                                                    " at position " + std::to_string(token_.position + 1));
        }
        std::u16string folded = TextOps::foldCase(token_.text);
        if (folded == u"$" || folded == u"$$")
            throw CalcError(errc::kNameMissing, "A variable name is missing after \"$\"");
        advance();
        std::int32_t repetition = -1;
        // Only $ variables may take a repetition; for a plain name a following "[" fails the "="
        // check.
        if (folded[0] == u'$' && token_.kind == Token::Kind::LBracket) repetition = repetitionIndex();
        expect(Token::Kind::Eq, "\"=\"");
        // The name joins the scope only after its value is parsed, so in Let ( x = x + 1 ; … ) the
        // right-hand x resolves as it would outside this Let. $ names stay out of letScope_
        // because bareName resolves them first.
        node.args.push_back(expression(1));
        // Each variable is visible to the definitions after it and to the result.
        if (folded[0] != u'$') letScope_.push_back(folded);
        node.names.push_back(std::move(folded));
        node.repetitions.push_back(repetition);
        if (!list) break;
        if (token_.kind == Token::Kind::RBracket) {
            advance();
            break;
        }
        expect(Token::Kind::Separator, "\";\" or \"]\"");
    }
}

std::int32_t Parser::repetitionIndex() {
    advance();
    std::int32_t index = expression(1);
    expect(Token::Kind::RBracket, "\"]\"");
    return index;
}

std::int32_t Parser::letCall(bool isWhile) {
    enter();
    ++openParentheses_;
    expect(Token::Kind::LParen, "\"(\"");
    Node node;
    node.kind = isWhile ? Node::Kind::While : Node::Kind::Let;
    // Names pushed by these bindings are cut off again once ")" is passed, so they are unknown
    // after the Let.
    std::size_t scopeSize = letScope_.size();
    bindings(node);
    expect(Token::Kind::Separator, "\";\"");
    if (isWhile) {
        // While ( initial ; condition ; logic ; result )
        node.split = static_cast<std::int32_t>(node.names.size());
        node.args.push_back(expression(1));
        expect(Token::Kind::Separator, "\";\"");
        bindings(node);
        expect(Token::Kind::Separator, "\";\"");
    }
    node.args.push_back(expression(1));
    // A ";" where ")" should be means an extra part, reported as too many parameters.
    if (token_.kind != Token::Kind::RParen) {
        if (token_.kind == Token::Kind::Separator)
            throw CalcError(errc::kTooManyParameters,
                            std::string("Too many parameters in the function \"") + (isWhile ? "While" : "Let") + "\"");
        expect(Token::Kind::RParen, "\")\"");
    }
    advance();
    letScope_.resize(scopeSize);
    --openParentheses_;
    leave();
    return add(std::move(node));
}

std::int32_t Parser::getCall(const Token& name) {
    (void)name;
    expect(Token::Kind::LParen, "\"(\"");
    // The selector must be a bare name that fn::findGetSelector accepts; an expression or text
    // constant is refused. No nesting level is entered, because nothing here recurses.
    if (token_.kind != Token::Kind::Name)
        throw CalcError(errc::kInvalidGetParameter, "This parameter is an invalid Get function parameter");
    std::u16string selector = TextOps::foldCase(token_.text);
    if (!fn::findGetSelector(selector))
        throw CalcError(errc::kInvalidGetParameter, "This parameter is an invalid Get function parameter: " +
                                                        TextOps::toUtf8(token_.text));
    advance();
    expect(Token::Kind::RParen, "\")\"");
    Node node;
    node.kind = Node::Kind::Get;
    node.name = std::move(selector);
    return add(std::move(node));
}

}  // namespace calc
