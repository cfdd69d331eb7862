<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>core</name>
    <message><source>stereo</source><translation>Stereo</translation></message>
    <message><source>only_en</source><translation>English only</translation></message>
</context>
</TS>
