/*
 * Holds one program-wide function for showing help topics and calls it when set.
 */
#include <dialogs/HelpTopic.h>

Service<std::function<void(int topic)>>& help_topic_shower()
{
    static Service<std::function<void(int topic)>> shower;
    return shower;
}

void show_help_topic(int topic)
{
    if (const auto& shower = help_topic_shower().get())
        shower(topic);
}
