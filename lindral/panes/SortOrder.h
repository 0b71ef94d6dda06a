#pragma once

#include <cassert>
#include <cstddef>

// What a click on a column heading of a list does to its sort: the column sorted last turns its
// order round, any other column sorts in the order it had the last time. Orders are 0 ascending,
// 1 descending. Records the click in `sorted_column` and `orders` and gives the order to sort in.
template <std::size_t Columns>
int click_sort_order(int column, int& sorted_column, int (&orders)[Columns])
{
    assert(column >= 0 && std::size_t(column) < Columns && "a column of the list");
    int order = orders[column];
    if (column == sorted_column)
        order = order == 1 ? 0 : 1;
    sorted_column = column;
    orders[column] = order;
    return order;
}
