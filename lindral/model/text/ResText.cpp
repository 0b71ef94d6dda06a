/*
 * Decodes the table's UTF-8 text into a QString that outlives the temporary buffer.
 */
#include <model/text/ResText.h>

#include <model/text/cResString.h>

QString res_text(unsigned id)
{
    return QString::fromUtf8(cResString(id).get_text());
}
