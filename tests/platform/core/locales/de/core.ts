<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>core</name>
    <message><source>stereo</source><translation>Stéreo ü</translation></message>
</context>
</TS>
