#include <backend/TevoMessageFilter.h>

int TevoMessageFilter::OnNotRespondingDialog(HTASK)
{
    busy = 1;
    return 0;
}
