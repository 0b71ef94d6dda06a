// Reads a small tagged text into elements with an installed KESTO: what another project does.
#include <kesto/kesto.h>

#include <iostream>
#include <sstream>

int main()
{
    sElement container;
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
    std::istringstream in("<folder>\n<atr name=\"title\">Orders</atr>\n<session></session>\n</folder>\n");
    TaggedFileReader reader(&receiver);
    const int result = reader.read(in);
    if (result != TaggedDataReceiver::read_done || container.get_n_members() != 1) {
        std::cerr << "read " << result << ", " << container.get_n_members() << " elements\n";
        return 1;
    }
    std::cout << "read " << container.get_member(0)->get_n_members() << " child\n";
    return 0;
}
