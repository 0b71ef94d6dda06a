#pragma once
// The element types and attribute keys that only the diagram model names, beside the program's
// vocabulary (model/bus/Vocabulary.h). Built from their texts, so they are equal to any type or
// key of the same text made elsewhere.

#include <kesto/sKey.h>
#include <kesto/sType.h>

namespace diagram_words {

inline const sType& lx_model()
{
    static const sType t("lx_model");
    return t;
}
inline const sType& sub_session()
{
    static const sType t("sub_session");
    return t;
}
inline const sType& header_turned_off()
{
    static const sType t("header_turned_off");
    return t;
}
inline const sType& header_turned_on()
{
    static const sType t("header_turned_on");
    return t;
}
inline const sKey& is_dimmed()
{
    static const sKey k("is_dimmed");
    return k;
}
inline const sKey& is_authorized()
{
    static const sKey k("is_authorized");
    return k;
}
inline const sKey& is_concealable()
{
    static const sKey k("is_concealable");
    return k;
}
inline const sKey& temporary_created_coreobject()
{
    static const sKey k("temporary_created_coreobject");
    return k;
}
inline const sKey& lx_object()
{
    static const sKey k("lx_object");
    return k;
}

} // namespace diagram_words
