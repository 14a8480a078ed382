// The evaluation explained to a person: the table of its terms, one row per
// term with white's part, black's part and their difference, and the final
// line with the evaluation from white's side. The UCI front end's `eval` and
// the command line's `kestrove eval` print the same table.
#pragma once

#include <cstdio>

#include "eval/trace.h"

// The rows of the terms the evaluation went through, a rule, and
// "Final evaluation: N cp (white side)". The rows' differences add up to N.
void printEvaluationTable(const eval::EvalTrace& trace, int whiteScore, std::FILE* out);

// The one line in place of a table: "Final evaluation: none (REASON)".
void printNoEvaluation(const char* reason, std::FILE* out);
