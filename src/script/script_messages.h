// The interpreter's message catalogue: every fixed text the reader, the
// evaluator, the variable tables and the built-in commands write to the error
// log, as CP932 bytes (converted once, on first use). The texts are exact to
// the byte (authors and tests match them): never reword one, and keep the
// ASCII or full-width colons and blanks as they stand.
//
// A failing command reports ReportError(script_text::Something() + what it was
// given); the comment of each text says what follows it. A new command or
// check of this library adds its text here, grouped with its kin, and uses
// it from here: a test (tests/e2e/message_catalogue_test.cpp) refuses fixed
// Japanese texts anywhere else in the library.
#pragma once
#include <string>

#include "text/cp932.h"

namespace kel::script_text {

using text::FixedText;

// ---- Commands and their lines ----
// + the command line.
inline const std::string& UndefinedCommand() { return FixedText<"未定義の命令：">(); }
// + the command line: a command of the object's kind that is not built yet.
inline const std::string& NotBuiltCommand() { return FixedText<"未実装の命令：">(); }
// + the command line: more arguments than a line holds.
inline const std::string& TooManyArguments() { return FixedText<"引数が多すぎます：">(); }
// + the command line: commands nested (through evaluations) too deep.
inline const std::string& CommandsTooDeep() { return FixedText<"命令の入れ子が深すぎます：">(); }
// + the start of the command: it ran out of memory.
inline const std::string& OutOfMemory() { return FixedText<"メモリが足りません：">(); }
// Alone: more open blocks than the run stack holds.
inline const std::string& BlocksTooDeep() { return FixedText<"制御命令の入れ子が深すぎます">(); }
// The line after every reported error: "[位置]:" + the reader's position,
// "FILE LABEL(" + line + "行," + column + "桁)".
inline const std::string& PositionLead() { return FixedText<"[位置]:">(); }
inline const std::string& PositionLine() { return FixedText<"行,">(); }
inline const std::string& PositionColumn() { return FixedText<"桁)">(); }

// ---- Reading scripts ----
// + the included file's name.
inline const std::string& IncludeCycle() {
  return FixedText<"@@@：インクルードが循環しています：">();
}
inline const std::string& IncludeTooDeep() {
  return FixedText<"@@@：インクルードの入れ子が深すぎます：">();
}

// ---- Expressions and values ----
// Alone: an expression that cannot be evaluated.
inline const std::string& EvaluationFailed() { return FixedText<"計算中エラーが発生しました">(); }
// Alone.
inline const std::string& UnclosedBracket() {
  return FixedText<"カッコが正しく閉じられていません">();
}
// + the variable reference.
inline const std::string& UndefinedVariable() { return FixedText<"未定義の変数：">(); }
// + the length in bytes the text would have had (see TextTooLongMessage).
inline const std::string& TextTooLong() { return FixedText<"文字列が長すぎます：">(); }
// + the length: \rep's result would be too long.
inline const std::string& ReplaceTooLong() { return FixedText<"\\rep:文字列が長すぎます：">(); }
// + the expression: \cal's evaluation failed.
inline const std::string& CalculationFailed() { return FixedText<"計算に失敗しました：">(); }

// ---- Variables (each + the variable's name) ----
inline const std::string& ArrayTooLarge() { return FixedText<"配列の要素数が大きすぎます:">(); }
inline const std::string& VariableUndeclared() { return FixedText<"変数が宣言されていません:">(); }
inline const std::string& ReadLocked() {
  return FixedText<"変数に読み込みロックがかかっています:">();
}
inline const std::string& ReadOutOfRange() {
  return FixedText<"範囲外の配列を読み込もうとしました:">();
}
inline const std::string& WriteLocked() {
  return FixedText<"変数に書き込みロックがかかっています:">();
}
inline const std::string& WriteOutOfRange() {
  return FixedText<"範囲外の配列に書き込もうとしました:">();
}
// + the element's object name.
inline const std::string& ObjectCreateFailed() {
  return FixedText<"Objectの生成に失敗しました：">();
}
inline const std::string& ObjectReleaseFailed() {
  return FixedText<"Objectの解放に失敗しました：">();
}
// + the type name: \var, \gvar or \svar declared nothing.
inline const std::string& ObjectCannotBeMade() {
  return FixedText<"指定されたオブジェクトは生成出来ません：">();
}
// + the variable: \scope of a variable that is not an object.
inline const std::string& ScopeNeedsObject() {
  return FixedText<"オブジェクト型以外の変数はスコープ出来ません：">();
}
// + the argument: \swap of a variable that is not an object.
inline const std::string& SwapNeedsObject() {
  return FixedText<"オブジェクト型を渡してください:">();
}
// + "A/B".
inline const std::string& SwapFailed() {
  return FixedText<"オブジェクトのスワップに失敗しました:">();
}

// ---- Blocks ----
// + the condition.
inline const std::string& IfBadCondition() { return FixedText<"if：評価式が間違っています：">(); }
// Alone, as are the next six.
inline const std::string& ElseOutsideIf() {
  return FixedText<"\\else：\\if～\\fiの中でしか使用できません">();
}
inline const std::string& ElseWithoutIf() {
  return FixedText<"\\else：対となる\\if,\\caseがみつかりません">();
}
inline const std::string& ForBadArguments() {
  return FixedText<"\\for：引数の設定に誤りがあります。">();
}
inline const std::string& CaseBadArguments() {
  return FixedText<"\\case：引数の設定に誤りがあります。">();
}
inline const std::string& AnsWithoutCase() {
  return FixedText<"\\ans：対応する\\caseが見つかりません">();
}
inline const std::string& EndWithoutBlock() {
  return FixedText<"\\end : 対となる制御命令(\\if,\\for,\\swit)が見つかりません">();
}
// + the loop's label.
inline const std::string& NextWithoutFor() {
  return FixedText<"\\next：ループの戻り先が見つかりません：">();
}

// ---- Jumps ----
// + "LABEL:FILE" as written.
inline const std::string& GoTargetMissing() {
  return FixedText<"\\go：ジャンプ先が見つかりません：">();
}
inline const std::string& JmpTargetMissing() {
  return FixedText<"\\jmp：ジャンプ先が見つかりません：">();
}
inline const std::string& SubTargetMissing() {
  return FixedText<"\\sub：不明なファイル名かラベル：">();
}
// + the label.
inline const std::string& SubTooDeep() {
  return FixedText<"\\sub：サブルーチンの呼び出しが深すぎます：">();
}
// + the label asked for.
inline const std::string& RetWithoutSub() {
  return FixedText<"\\ret : 対となる\\subが見つかりません : ">();
}
// + "FILE:LABEL" of the caller's place.
inline const std::string& RetTargetMissing() {
  return FixedText<"\\ret : 戻り先が見つかりません : ">();
}
// Alone, as are the next two.
inline const std::string& BrkOutsideFor() {
  return FixedText<"\\brkは\\for～\\nextの中でしか使用できません">();
}
inline const std::string& CntOutsideFor() {
  return FixedText<"\\cntは\\for～\\nextの中でしか使用できません">();
}
inline const std::string& LabelInsideBlock() {
  return FixedText<"\\if～\\fi/\\for～\\next間にラベルを設置しないでください">();
}

// ---- The text input dialog (dlg) ----
// Alone: the dialog's title and prompt until the script sets its own.
inline const std::string& DialogTitle() { return FixedText<"テキスト入力ダイアログ">(); }
inline const std::string& DialogPrompt() { return FixedText<"入力してください。">(); }
// Patterns for printf with two %d and nothing else: the limit, then half of it.
// The refusal of a text over the limit (an ASCII 2), and the limit line the
// dialog shows (a full-width ２); two texts.
inline const std::string& DialogTooLong() {
  return FixedText<"最大%d文字(2バイト文字は%d文字)までです。">();
}
inline const std::string& DialogLimitLine() {
  return FixedText<"最大%d文字(２バイト文字は%d文字)までです。">();
}
// Alone: the refusal of a text with a character the script cannot take, and
// the notice the dialog shows about those characters.
inline const std::string& DialogForbidden() {
  return FixedText<"使用禁止文字が含まれています。">();
}
inline const std::string& DialogForbiddenNotice() {
  return FixedText<"[注意] 外字、制御文字、以下の文字は使用できません。 \" , { } \\">();
}

}  // namespace kel::script_text
