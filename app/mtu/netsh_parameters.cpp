/*
 * Joins the index, placed between quotes as given, and the decimal MTU into one netsh parameter
 * line.
 */
#include "mtu/netsh_parameters.h"

#include "mtu/decimal_text.h"

std::u16string NetshMTUParameters(std::u16string_view interfaceIndex, int32_t MTU) {
    std::u16string parameters = u"interface ipv4 set subinterface \"";
    parameters += interfaceIndex;
    parameters += u"\" mtu=";
    parameters += DecimalText(MTU);
    parameters += u" store=persistent";
    return parameters;
}
