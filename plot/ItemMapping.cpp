/*
 * Reads a label element's stored text and converts it to a QString through fieldText.
 */
#include "plot/ItemMapping.h"

#include <string>

#include "io/FieldText.h"

namespace kestrov {

QString textOf(const SceneFrame& frame, std::uint32_t ref)
{
    const std::string text = frame.element(ref)->getText();
    return fieldText(text);
}

} // namespace kestrov
