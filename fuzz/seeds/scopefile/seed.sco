<?xml version="1.0" encoding="UTF-8"?>
<Scope>
  <Settings>
<![CDATA[
[System]
DecimalSeparator=.
[Channel 1 Settings]
Colour=65535
Enabled=1
Menu=5
Parameter=3
ObjectType=1
[DigiChannel 2 Settings]
Enabled=1
[Chart Data]
Autoscale Y=1
[RunModes Data]
Start Value=1.500000
[User Data]
Info Length=2
Info=4869B1
]]>
  </Settings>
  <Addresses>
<![CDATA[
[CH1Comms]
Address=1
Protocol=8
[CH1ProtocolHistory]
LastQRRTU=1
]]>
  </Addresses>
<TraceData decsep=".">
<Channel_1 NumElements="2" BufferSize="4">
<E0 X="0" Y="1.500" />
<E1 X="10" Y="-2.000" />
</Channel_1>
<DigiChannel_2 NumElements="1" BufferSize="1"><E0 X="0" Y="1" /></DigiChannel_2>
</TraceData>
</Scope>