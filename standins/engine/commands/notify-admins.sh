#!/bin/sh
# An example event command. The engine runs it from this directory, without a shell of
# its own, with GW_EVENT (the event's number), GW_EVENT_STATE ("set" or "cleared") and
# GW_EVENT_MESSAGE in the environment.
echo "$(date '+%Y-%m-%d %H:%M:%S') event $GW_EVENT $GW_EVENT_STATE: $GW_EVENT_MESSAGE" >> ../../log/commands.log
