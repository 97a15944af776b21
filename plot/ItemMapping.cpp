#include "plot/ItemMapping.h"

#include <string>

namespace kestrov {

QString textOf(const SceneFrame& frame, std::uint32_t ref)
{
    const std::string text = frame.element(ref)->getText();
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace kestrov
