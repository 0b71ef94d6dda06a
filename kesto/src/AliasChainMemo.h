#pragma once

class sAttributes;

// While one lives, the chains of plain aliases of the list are followed once each on this thread:
// every key met keeps the value its chain ends in, until an attribute changes. The writer holds
// one while it writes a list's attributes, each of which may head or continue a chain.
class AliasChainMemo
{
public:
    explicit AliasChainMemo(const sAttributes* list);
    ~AliasChainMemo();
    AliasChainMemo(const AliasChainMemo&) = delete;
    AliasChainMemo& operator=(const AliasChainMemo&) = delete;

    struct Known;

private:
    Known* known;
    Known* outer;
};
