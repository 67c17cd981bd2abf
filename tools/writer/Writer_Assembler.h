// An assembler of bytecode listings, for images whose code is bytecode. The writer stands apart
// from the loader, so it keeps its own copy of the encoding.
//
// One instruction per line, written as the disassembler lists it: the mnemonic with its type
// suffixes (".d" ".f" ".i" ".l" ".b" ".v" ".s" ".ds" ".e"), then the operand. ";" starts a comment;
// "name:" marks a label.
//   push.d 1.5 | push.i -3 | push.l 7 | push.b true | push.e 4 | push.i.e 4 | push.s "text"
//   push.v self.x     pop.v.i global.score     push.v stack.hp[]    (";" scopes below)
//   push.l.v count    push.g.v score            push.b.v room
//   pop.e.v 4 0       dup.v 0    dup.v swap 1 2    set.d.d lt    conv.i.v    add.i.i    neg.d
//   b label | bt label | bf label | call.i name 2 | call.i #500001 0 | ret.v | exit.i | popz.v
//   break -1          .word 0xFF000000
//   pushv.v -10       popv.v.v -10    (no operand word: the scope is in the word's low 16 bits)
// A variable is scope.name: the scope is self, other, all, noone, global, builtin (-6), local,
// a number (an object index, an instance id, or any scope code), or stack (the instance is popped);
// "[]" after the name pops an array index. "@name" names a builtin variable; a name that is a
// number is an id written as it is. Variables and functions named in the code get "VARI" and
// "FUNC" records whose reference chains run through their operands.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "writer/Writer_Image.h"

namespace qxwriter {

struct AssemblyUnit {
    std::string name;
    std::string listing;
    // The code record's words of the new format: its locals word, and where its code starts
    // in its instructions (as when records share one block).
    uint32_t localsWord = 0;
    uint32_t blockOffset = 0;
};

// Adds "CODE", "VARI" and "FUNC" for the units, in the format of bytecode `version` (15 and later
// the new one; 14 and before the old one, with its opcode numbering). Throws WriterError, naming
// the unit and line, for a listing it cannot read.
void AddAssembledCode(ImageWriter& image, const std::vector<AssemblyUnit>& units, uint32_t version);

// One listing alone, in the new format, for code that is not part of an image: names must be
// numeric ids and strings "#index".
std::vector<uint8_t> AssembleListing(const std::string& listing);

// The bytes a listing assembles to, whatever it names: for code that places offsets of its own.
size_t AssembledSize(const std::string& listing);

}  // namespace qxwriter
