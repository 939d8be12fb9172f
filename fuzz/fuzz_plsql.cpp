// libFuzzer target: any text given to the block parser is either parsed or
// refused with a database error; it never crashes.
#include "platform/data/errors.h"
#include "platform/sql/plsql_block.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    arven::sql::isPlsqlBlock(text);
    try {
        arven::sql::PlsqlBlock::parse(text);
    } catch (const arven::EDatabaseError&) {
        // a refusal is a correct answer
    }
    return 0;
}
