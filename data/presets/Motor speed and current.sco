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
Parameter=4
NodeAddr=1
ParamDesc=Motor Rpm
ParamUnits=rpm
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[Channel 2 Settings]
Colour=255
Enabled=1
Menu=4
Parameter=1
NodeAddr=1
ParamDesc=Current Magnitude
ParamUnits=A
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[Channel 3 Settings]
Colour=65280
Enabled=1
Menu=4
Parameter=2
NodeAddr=1
ParamDesc=Torque Producing Current
ParamUnits=A
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[Channel 4 Settings]
Colour=16777215
Enabled=0
Menu=0
Parameter=0
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[Channel 5 Settings]
Colour=16776960
Enabled=0
Menu=0
Parameter=0
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[Channel 6 Settings]
Colour=16711680
Enabled=0
Menu=0
Parameter=0
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[Channel 7 Settings]
Colour=16711935
Enabled=0
Menu=0
Parameter=0
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[Channel 8 Settings]
Colour=32896
Enabled=0
Menu=0
Parameter=0
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[DigiChannel 1 Settings]
Colour=65535
Enabled=1
Menu=10
Parameter=1
NodeAddr=1
ParamDesc=Drive OK
ParamUnits=
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[DigiChannel 2 Settings]
Colour=255
Enabled=1
Menu=10
Parameter=2
NodeAddr=1
ParamDesc=Running
ParamUnits=
AlphaMenu=0
Offset=2
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[DigiChannel 3 Settings]
Colour=65280
Enabled=0
Menu=0
Parameter=0
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=4
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[DigiChannel 4 Settings]
Colour=16777215
Enabled=0
Menu=0
Parameter=0
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=6
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[Chart Data]
Autoscale Y=1
Y Axis Max=20
Y Axis Min=-20
Y Axis Label=
Show Grid=1
Back Colour=0
Grid Colour=24576
Graph Font Italic=0
Graph Font Name=MS Sans Serif
Graph Font Size=8
Graph Font Weight=400
Tracking Mode=1
[Cursor Data]
Cursor 1 Colour=13107400
Cursor 2 Colour=16435300
[Timebase Data]
TimePerDiv=100
SampleRate=10
SelectedChannel=0
SelectedDigiChannel=0
[RunModes Data]
Run Mode=0
Start Edge Type=0
Start Time=00:00:00
Start Trig Channel=0
Start Value=0.000000
Stop Mode=0
Stop Edge Type=0
Stop After Time=0
Stop Trig Channel=0
Stop Value=0.000000
Trigger Mode=0
[User Data]
Info Length=98
Info=4D6F746F722073706565642C2063757272656E74206D61676E697475646520616E6420746F727175652063757272656E74206F6620647269766520312C207769746820697473204472697665204F4B20616E642052756E6E696E6720666C6167732E20
]]>
  </Settings>
  <Addresses>
<![CDATA[
[CH1Comms]
Address=1
Protocol=8
[CH1ProtocolHistory]
LastTCP=
LastQRRTU=
LastANSI=
LastPX41Mon=
LastQRNet=
[CH2Comms]
Address=1
Protocol=8
[CH2ProtocolHistory]
LastTCP=
LastQRRTU=
LastANSI=
LastPX41Mon=
LastQRNet=
[CH3Comms]
Address=1
Protocol=8
[CH3ProtocolHistory]
LastTCP=
LastQRRTU=
LastANSI=
LastPX41Mon=
LastQRNet=
]]>
  </Addresses>
</Scope>