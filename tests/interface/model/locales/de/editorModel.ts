<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>editorModel</name>
    <message><source>transition_fade</source><translation>Überblendung</translation></message>
</context>
</TS>
