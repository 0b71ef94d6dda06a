// Library "oqzdllreadmenu": companies, sessions, menus and user names of the ERP back end.
//
// A function is one row {name, argument letters, handler}: the name as the call text spells it,
// 's' for each quoted text argument and 'n' for each bare number, in order. The handler reads
// its arguments (call.argument(i), call.number(i)), answers from the fixture folder
// (call.read_fixture), fills output arguments (call.set_output(i, text)), writes the files the
// call names (call.write_file) and sets call.return_value.
#include "FunctionTable.h"

BackendLibrary readmenu_library()
{
    return {"oqzdllreadmenu", {}};
}
