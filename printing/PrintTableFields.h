#pragma once

#include "store/Dataset.h"

// Field definitions of the in-memory print tables, written as the tables are
// described: text(name, size), memo(name), num(name), integer(name).
namespace printfields {

inline FieldDef text(const char* name, int size)
{
    return {QString::fromLatin1(name), FieldType::String, size};
}
inline FieldDef memo(const char* name)
{
    return {QString::fromLatin1(name), FieldType::String, 0};
}
inline FieldDef num(const char* name)
{
    return {QString::fromLatin1(name), FieldType::Double, 0};
}
inline FieldDef integer(const char* name)
{
    return {QString::fromLatin1(name), FieldType::Integer, 0};
}

} // namespace printfields
